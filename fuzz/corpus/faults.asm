; every fault
        ORG     100H
1LOOP:  NOP
-X:     NOP
DUP:    NOP
DUP:    NOP
        MOV     A,5
        MVI     5,3
        LXI     PSW,1
        RST     8
        JMP
        LXI     H
        NOP     A
        MVI     A,300
        FOO     A
        JMP     NOWHERE
        DB      256,0-1,A
        DB
        DW      'AB'
        DW
        DS      LATER
        EQU     5
        MVI     A,7/0
        LXI     H,1000000
        INR     7
        DAD     A
        DB      0123456789012345678901234567890123456789012345678901234567890123456789,1,2,3,4,5,6,7
LATER:  DB      'unclosed
PHASE:  NOP
