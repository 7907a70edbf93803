; Macros, REPT, IRP and IRPC with no include file: the page assembles
; this one as the command line does.
FILL    MACRO   N,V
        LOCAL   DONE
        IF      NUL V
        DB      N DUP 0         ; no DUP: an error named with its call
        ELSE
        REPT    N
        DB      V
        ENDM
        ENDIF
DONE:   DW      DONE
        ENDM
SWAP    MACRO   R1,R2           ;; a pair of registers through the stack
        PUSH    R1
        PUSH    R2
        POP     R1
        POP     R2
        ENDM
        ORG     100H
START:  FILL    3,0AAH
        FILL    2
        SWAP    B,D
        SWAP    H,B
        IRP     R,<B,C,D,E,H,L>
        MOV     A,R
        ENDM
        IRP     X,<>
        NOP
        ENDM
        IRPC    C,PELLUX
        DB      '&C'+80H
        ENDM
        REPT    0
        HLT
        ENDM
COUNT   SET     0
        REPT    4
COUNT   SET     COUNT+1
        IF      COUNT EQ 3
        EXITM
        ENDIF
        DB      COUNT
        ENDM
NAMED   MACRO   V
V$LABEL: DB     V
        ENDM
        NAMED   %COUNT*2
        END     START
