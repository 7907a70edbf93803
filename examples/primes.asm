; PRIMES: prints the primes below 200 in decimal on the serial console
; (88-2SIO style port: status at 10H, bit 1 = transmitter ready, data at
; 11H), one line separated by blanks, then halts. A candidate is prime when
; no divisor from 2 up to itself less one leaves a remainder of 0; the
; remainder comes from repeated subtraction, so 8 bits do.
SIOST   EQU     10H             ; status port
SIODAT  EQU     11H             ; data port
TXRDY   EQU     2               ; transmitter ready bit
LIMIT   EQU     200             ; primes below this are printed

        ORG     100H
START:  LXI     SP,STACK
        MVI     B,2             ; B: the candidate
CAND:   MVI     C,2             ; C: the trial divisor
TRY:    MOV     A,C
        CMP     B               ; no divisor below the candidate: prime
        JZ      PRIME
        MOV     A,B
REMAIN: SUB     C               ; A = B - C - C ... until it borrows
        JZ      NEXT            ; C divides B: not prime
        JNC     REMAIN
        INR     C
        JMP     TRY
PRIME:  MOV     A,B
        CPI     2               ; a blank before every prime but the first
        JZ      FIRST
        MVI     A,' '
        CALL    PUTCH
FIRST:  MOV     A,B
        CALL    PRDEC
NEXT:   INR     B
        MOV     A,B
        CPI     LIMIT
        JC      CAND
        MVI     A,0DH
        CALL    PUTCH
        MVI     A,0AH
        CALL    PUTCH
        HLT

; PRDEC: prints A (0 to 255) in decimal without leading zeros
PRDEC:  PUSH    B
        PUSH    D
        MVI     E,0             ; E: 1 once a digit has been printed
        MVI     B,100
        CALL    DIGIT
        MVI     B,10
        CALL    DIGIT
        ADI     '0'             ; the units digit always shows
        CALL    PUTCH
        POP     D
        POP     B
        RET

; DIGIT: prints the digit A / B (unless it is a leading zero) and leaves
; the remainder in A
DIGIT:  MVI     C,'0'-1
DLOOP:  INR     C
        SUB     B
        JNC     DLOOP
        ADD     B               ; undo the subtraction that borrowed
        MOV     D,A             ; D: the remainder
        MOV     A,C
        CPI     '0'
        JNZ     DSHOW
        MOV     A,E
        ORA     A
        JZ      DSKIP           ; a leading zero
DSHOW:  MVI     E,1
        MOV     A,C
        CALL    PUTCH
DSKIP:  MOV     A,D
        RET

; PUTCH: sends the character in A once the transmitter is ready
PUTCH:  PUSH    PSW
PWAIT:  IN      SIOST
        ANI     TXRDY
        JZ      PWAIT
        POP     PSW
        OUT     SIODAT
        RET

        DS      32              ; room for the stack
STACK:
        END     START
