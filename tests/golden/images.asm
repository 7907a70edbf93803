; A CP/M program with a gap, and labels of every kind for the symbol file.
        ORG     100H
START:  LXI     SP,STACK
        CALL    SHOW
        JMP     0
SHOW:   MVI     C,9
        LXI     D,TEXT
        JMP     BDOS
BDOS    EQU     5
TEXT:   DB      'HI$'
        DS      4
STACK:
        ORG     120H
TABLE:  DW      START,SHOW
ROM     EQU     0F800H
A.B     EQU     1
?TMP@_$ EQU     2
LONGLABELNAME   EQU     3
        END     START
