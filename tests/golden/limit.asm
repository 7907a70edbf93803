; twelve unknown operands: the run stops after the line of the 11th error
        JMP     U1
        JMP     U2
        JMP     U3
        JMP     U4
        JMP     U5
        JMP     U6
        JMP     U7
        JMP     U8
        JMP     U9
        JMP     U10
        JMP     U11
        JMP     U12
        END
