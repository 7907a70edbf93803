$CREF   ; line 1: this label asks for WORKOUT.CRF, the cross-reference
; WORKOUT: a tour of the 8080 that reports on the serial console (88-2SIO
; style port: status at 10H, bit 1 = transmitter ready, data at 11H):
; a block copy, Fibonacci numbers added in BCD with DAA, the four rotates,
; flags kept across PUSH PSW / POP PSW, and nested and recursive CALL/RET.
        TITLE   8080 WORKOUT
SIOST   EQU     10H             ; status port
SIODAT  EQU     11H             ; data port
TXRDY   EQU     2               ; transmitter ready bit
PATTERN EQU     0B2H            ; 10110010, the byte that gets rotated

        ORG     100H
START:  LXI     SP,STACK

; Block copy: the text goes to a buffer in RAM and is printed from there.
        LXI     H,TCOPY
        CALL    PRINT
        LXI     H,SAYING        ; HL: from
        LXI     D,BUFFER        ; DE: to
        LXI     B,SAYEND-SAYING ; BC: how many (the 0 at its end included)
        CALL    COPY
        LXI     H,BUFFER
        CALL    PRINT
        CALL    CRLF

; Fibonacci numbers in four BCD digits: DE the previous one, HL this one.
        LXI     H,TFIB
        CALL    PRINT
        LXI     D,0
        LXI     H,1
FIB:    CALL    PRBCD
        MOV     A,L             ; BC = DE + HL, two BCD digits at a time
        ADD     E
        DAA
        MOV     C,A
        MOV     A,H
        ADC     D
        DAA
        MOV     B,A
        JC      FIBEND          ; a fifth digit: done
        XCHG                    ; DE = HL
        MOV     H,B             ; HL = BC
        MOV     L,C
        MVI     A,' '
        CALL    PUTCH
        JMP     FIB
FIBEND: CALL    CRLF

; Rotates: the pattern, its bits reversed (RAR out, RAL in), RLC, RRC.
        LXI     H,TROT
        CALL    PRINT
        MVI     A,PATTERN
        CALL    PRBIN
        MVI     B,PATTERN
        MVI     C,0
        MVI     D,8
REVBIT: MOV     A,B             ; the low bit of B ...
        RAR
        MOV     B,A
        MOV     A,C             ; ... becomes the low bit of C, shifted up
        RAL
        MOV     C,A
        DCR     D
        JNZ     REVBIT
        LXI     H,TREV
        CALL    PRINT
        MOV     A,C
        CALL    PRBIN
        LXI     H,TRLC
        CALL    PRINT
        MVI     A,PATTERN
        RLC
        CALL    PRBIN
        LXI     H,TRRC
        CALL    PRINT
        MVI     A,PATTERN
        RRC
        CALL    PRBIN
        CALL    CRLF

; Flags: zero and carry set, saved with PUSH PSW, clobbered, restored.
        LXI     H,TPSW
        CALL    PRINT
        XRA     A               ; A = 0: zero set, carry clear
        STC                     ; carry set
        PUSH    PSW
        MVI     A,1
        ORA     A               ; zero clear, carry clear
        POP     PSW
        LXI     H,TLOST
        JNC     FLAGS
        JNZ     FLAGS
        ORA     A               ; and A itself is 0 again
        JNZ     FLAGS
        LXI     H,TKEPT
FLAGS:  CALL    PRINT
        CALL    CRLF

; Recursion: DOWN prints its depth on the way in and on the way out.
        LXI     H,TDEPTH
        CALL    PRINT
        MVI     B,5
        CALL    DOWN
        CALL    CRLF
        HLT

; DOWN: prints B, calls itself with B - 1 down to 1, prints B again
DOWN:   MOV     A,B
        ORA     A
        RZ
        ADI     '0'
        CALL    PUTCH
        PUSH    B
        DCR     B
        CALL    DOWN
        POP     B
        MOV     A,B
        ADI     '0'
        JMP     PUTCH           ; its RET returns from DOWN

; COPY: moves BC bytes from HL on to DE on
COPY:   MOV     A,M
        STAX    D
        INX     H
        INX     D
        DCX     B
        MOV     A,B
        ORA     C
        JNZ     COPY
        RET

; PRBCD: prints the four BCD digits of HL without leading zeros
PRBCD:  PUSH    D
        MVI     E,0             ; E: 1 once a digit has been printed
        MOV     A,H
        CALL    PRPAIR
        MOV     A,L
        CALL    PRPAIR
        POP     D
        RET

; PRPAIR: prints the two BCD digits of A; PRNIB: the low one only
PRPAIR: PUSH    PSW
        RRC
        RRC
        RRC
        RRC
        CALL    PRNIB
        POP     PSW
PRNIB:  ANI     0FH
        JNZ     PRNIB1
        INR     E               ; a leading zero (E = 0) is left out
        DCR     E
        RZ
PRNIB1: MVI     E,1
        ADI     '0'
        JMP     PUTCH

; PRBIN: prints A as eight binary digits, the high bit first
PRBIN:  PUSH    B
        MOV     B,A
        MVI     C,8
PRBIN1: MOV     A,B
        RAL                     ; the next bit goes into the carry
        MOV     B,A
        MVI     A,'0'
        ACI     0               ; '0' plus the carry
        CALL    PUTCH
        DCR     C
        JNZ     PRBIN1
        POP     B
        RET

; PRINT: prints the text at HL up to its 0 byte
PRINT:  MOV     A,M
        ORA     A
        RZ
        CALL    PUTCH
        INX     H
        JMP     PRINT

CRLF:   MVI     A,0DH
        CALL    PUTCH
        MVI     A,0AH
; PUTCH: sends the character in A once the transmitter is ready
PUTCH:  PUSH    PSW
PWAIT:  IN      SIOST
        ANI     TXRDY
        JZ      PWAIT
        POP     PSW
        OUT     SIODAT
        RET

TCOPY:  DB      'copy: ',0
TFIB:   DB      'fib: ',0
TROT:   DB      'rotate: ',0
TREV:   DB      ' reversed ',0
TRLC:   DB      ' rlc ',0
TRRC:   DB      ' rrc ',0
TPSW:   DB      'psw: ',0
TKEPT:  DB      'zero and carry kept',0
TLOST:  DB      'flags lost',0
TDEPTH: DB      'depth: ',0
SAYING: DB      'A block of text, moved byte by byte.',0
SAYEND:

BUFFER: DS      64
        DS      64              ; room for the stack
STACK:
        END     START
