$CREF:  ; a small monitor: serial echo with a table of commands
        TITLE   MONITOR PROGRAM ; echo loop
CR      EQU     0DH
LF      EQU     0AH
SIOST   EQU     10H
SIODAT  EQU     SIOST+1
NEG     EQU     0-1
HALF    EQU     7/2
        ORG     100H
START:  LXI     SP,STACK
        CALL    CRLF
LOOP:   CALL    GETCH
        CPI     'Q'
        JZ      QUIT
        CALL    PUTCH
        JMP     LOOP
QUIT:   LXI     H,BYE
        CALL    PRINT
        HLT
GETCH:  IN      SIOST
        ANI     1
        JZ      GETCH
        IN      SIODAT
        RET
PUTCH:  PUSH    PSW
PWAIT:  IN      SIOST
        ANI     2
        JZ      PWAIT
        POP     PSW
        OUT     SIODAT
        RET
CRLF:   MVI     A,CR
        CALL    PUTCH
        MVI     A,LF
        JMP     PUTCH
PRINT:  MOV     A,M
        ORA     A
        RZ
        CALL    PUTCH
        INX     H
        JMP     PRINT
        EJECT
TABLE:  DW      START,LOOP,QUIT,GETCH,PUTCH,CRLF,PRINT,$
BYE:    DB      'Goodbye, world; see you',CR,LF,0
        DS      40H
STACK   EQU     $
        DB      'a;b'   ; a quoted semicolon
        END     START
