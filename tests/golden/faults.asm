; label and register faults, each error line above its statement
        ORG     100H
1LOOP:  NOP
DUP:    NOP
DUP:    NOP
        MOV     A,5
        MVI     5,3
        LXI     PSW,1
        RST     8
        END
