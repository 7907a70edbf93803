; operators, radices and edge values
A1      EQU     65535*65535
A2      EQU     0-0
A3      EQU     1/3
A4      EQU     -1/0
A5      EQU     10@3
A6      EQU     -7@2
A7      EQU     11111111B+1
A8      EQU     0FFFFFFFFFFFFFFFFFFFFH
A9      EQU     99999999999999999999999999
B1      EQU     $+3
B2      EQU     'A'+1
B3      EQU     ''''
B4      EQU     A1/A1
B5      EQU     +5
B6      EQU     8000H
        ORG     A1
        DW      A1,A2,A3,A4,A5,A6,A7,A8,A9,B1,B2,B3,B4,B5,B6
        DB      A3*3,255.5
        MVI     A,A3*768
        ORG     0-1
        NOP
        NOP
        END     B6
