; A monitor ROM at 0F800H: its image from there, the symbols by address.
        ORG     0F800H
RESET:  DI
        LXI     SP,0
        JMP     MAIN
        ORG     0F808H
RST1:   RET
        ORG     0FFF0H
MAIN:   EI
        HLT
        JMP     RESET
CONST   EQU     0F900H
ZERO    EQU     0
        END     RESET
