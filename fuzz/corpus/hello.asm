; HELLO: prints a greeting on the serial console of an 8080 machine
; (an 88-2SIO style port: status at 10H, bit 1 = transmitter ready,
; data at 11H), then halts.
SIOST   EQU     10H             ; status port
SIODAT  EQU     11H             ; data port
TXRDY   EQU     2               ; transmitter ready bit

        ORG     100H
START:  LXI     SP,STACK
        LXI     H,GREET         ; HL walks the text
NEXT:   MOV     A,M
        ORA     A               ; a 0 byte ends the text
        JZ      DONE
        CALL    PUTCH
        INX     H
        JMP     NEXT
DONE:   HLT

; PUTCH: sends the character in A once the transmitter is ready
PUTCH:  PUSH    PSW
WAIT:   IN      SIOST
        ANI     TXRDY
        JZ      WAIT
        POP     PSW
        OUT     SIODAT
        RET

GREET:  DB      'Hello from the 8080!',0DH,0AH,0
        DS      32              ; room for the stack
STACK:
        END     START
