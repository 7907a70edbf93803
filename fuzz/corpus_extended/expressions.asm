; every operator at every level, the bases, characters, registers
        DW      2+3*4, (2+3)*4, 100/7 MOD 3, 1 SHL 4+1, 0-4, (0-4)/2
        DW      (0-1) SHR 8, -1 SHR 8, HIGH 1234H+1, LOW 12FFH+1, 1 SHL 16
        DW      5 EQ 5, 5 NE 5, 3 LT 4, 4 LE 3, 0-1 GT 1, 2 GE 2
        DW      5 = 5 AND 1 OR 5 <> 4 AND 2 OR 3 < 4 OR 4 <= 3 OR 1 > 2 XOR 2 >= 2
        DW      NOT 0, NOT 5 EQ 5, NOT 1 AND 3, 0F0H XOR 0FFH AND 0FH
        DW      1111$0000B, 3$77Q, 1$7O, 0FF$FFH, 65$535D, 7 / 0, 7 MOD 0
        DW      'A', 'AB', '''', 'A''', 'ABC', A*10H+M, SP+PSW, (MOV A,M), (RET), (NAME)
        MVI     A,B+1 ! MOV A,PTR ! CPI (DI) ! MVI A,256 ! MVI A,-256
        MOV     A,8 ! POP 1 ! LXI PSW,0
PTR     EQU     H
NAME    EQU     HIGH (LOW (NOT 0) SHL 4)
        END
