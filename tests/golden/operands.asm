; operand and directive faults
        FOO     A
        JMP     NOWHERE
        DB      256,'ok',0-1
        DW      'AB'
        DW      1,Q,2
        MVI     A,7/0
        LXI     H,1000000
        DS      LATER
        EQU     5
LATER:  DB      'unclosed
        END
