; names that settle over passes, and some that never do
F3      EQU     F2*2
F2      EQU     F1+1
        DW      F3, LATE, P, Q
P       EQU     Q+1
Q       EQU     P+1
        ORG     LATE
        DS      LATE
        IF      LATE
        ENDIF
S       SET     S+1
S       SET     1
LATE:   NOP
F1      EQU     LATE+20
        END
