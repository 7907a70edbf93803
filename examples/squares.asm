; SQUARES: prints the squares of 1 to 12 in decimal and hexadecimal, then
; halts; in the extended language (pellux -x, see squares.options), with
; the console routines of console.inc taken in by INCLUDE.
COUNT   EQU     12              ; the last number squared

        ORG     100H
START:  LXI     SP,STACK
        LXI     H,HEAD ! CALL PUTS
        CALL    CRLF
        MVI     C,1             ; C: the number, 1 to COUNT
NEXT:   PUSH    B
        MVI     B,0             ; the number in HL and BC
        MOV     L,C
        MOV     H,B
        PUSH    H
        CALL    PUTDEC
        POP     H
        CALL    SQUARE          ; HL = the number squared
        PUSH    H
        CALL    PUTDEC
        MVI     A,' ' ! CALL PUTCH ! CALL PUTCH
        POP     H
        CALL    PUTHEX
        CALL    CRLF
        POP     B
        INR     C
        MOV     A,C
        CPI     COUNT+1
        JC      NEXT
        HLT

; SQUARE: HL = L times L, by adding L to itself L times. Changes BC and A.
SQUARE: MOV     B,L             ; B counts down, DE holds the number
        MOV     E,L
        MVI     D,0
        LXI     H,0
SQUARE1:DAD     D
        DCR     B
        JNZ     SQUARE1
        RET

        INCLUDE console.inc

HEAD:   DB      '    N    N*N  HEX'+80H
        DS      32              ; room for the stack
STACK:
        END     START
