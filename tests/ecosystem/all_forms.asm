; Every instruction form of the 8080, for the round trip through a
; disassembler: each line below assembles to one instruction, read back in
; order. Operand values differ from line to line so that a byte in the
; wrong place shows; they use every radix and character constants. The
; 8085's RIM and SIM are left out: a Z80 disassembler reads their codes as
; relative jumps.
        ORG     0

; Register moves: every MOV but MOV M,M (that code is HLT)
        MOV     B,B
        MOV     B,C
        MOV     B,D
        MOV     B,E
        MOV     B,H
        MOV     B,L
        MOV     B,M
        MOV     B,A
        MOV     C,B
        MOV     C,C
        MOV     C,D
        MOV     C,E
        MOV     C,H
        MOV     C,L
        MOV     C,M
        MOV     C,A
        MOV     D,B
        MOV     D,C
        MOV     D,D
        MOV     D,E
        MOV     D,H
        MOV     D,L
        MOV     D,M
        MOV     D,A
        MOV     E,B
        MOV     E,C
        MOV     E,D
        MOV     E,E
        MOV     E,H
        MOV     E,L
        MOV     E,M
        MOV     E,A
        MOV     H,B
        MOV     H,C
        MOV     H,D
        MOV     H,E
        MOV     H,H
        MOV     H,L
        MOV     H,M
        MOV     H,A
        MOV     L,B
        MOV     L,C
        MOV     L,D
        MOV     L,E
        MOV     L,H
        MOV     L,L
        MOV     L,M
        MOV     L,A
        MOV     M,B
        MOV     M,C
        MOV     M,D
        MOV     M,E
        MOV     M,H
        MOV     M,L
        MOV     M,A
        MOV     A,B
        MOV     A,C
        MOV     A,D
        MOV     A,E
        MOV     A,H
        MOV     A,L
        MOV     A,M
        MOV     A,A

; Immediate loads, increments and decrements
        MVI     B,12H
        MVI     C,34
        MVI     D,'Z'
        MVI     E,1010B
        MVI     H,0ABH
        MVI     L,0CDH
        MVI     M,255
        MVI     A,0
        INR     B
        INR     C
        INR     D
        INR     E
        INR     H
        INR     L
        INR     M
        INR     A
        DCR     B
        DCR     C
        DCR     D
        DCR     E
        DCR     H
        DCR     L
        DCR     M
        DCR     A

; Arithmetic and logic with a register
        ADD     B
        ADD     C
        ADD     D
        ADD     E
        ADD     H
        ADD     L
        ADD     M
        ADD     A
        ADC     B
        ADC     C
        ADC     D
        ADC     E
        ADC     H
        ADC     L
        ADC     M
        ADC     A
        SUB     B
        SUB     C
        SUB     D
        SUB     E
        SUB     H
        SUB     L
        SUB     M
        SUB     A
        SBB     B
        SBB     C
        SBB     D
        SBB     E
        SBB     H
        SBB     L
        SBB     M
        SBB     A
        ANA     B
        ANA     C
        ANA     D
        ANA     E
        ANA     H
        ANA     L
        ANA     M
        ANA     A
        XRA     B
        XRA     C
        XRA     D
        XRA     E
        XRA     H
        XRA     L
        XRA     M
        XRA     A
        ORA     B
        ORA     C
        ORA     D
        ORA     E
        ORA     H
        ORA     L
        ORA     M
        ORA     A
        CMP     B
        CMP     C
        CMP     D
        CMP     E
        CMP     H
        CMP     L
        CMP     M
        CMP     A

; Arithmetic and logic with an immediate byte
        ADI     1
        ACI     2H
        SUI     11B
        SBI     4
        ANI     0F0H
        XRI     55H
        ORI     80H
        CPI     '0'

; Register pairs
        LXI     B,1234H
        LXI     D,5678H
        LXI     H,9ABCH
        LXI     SP,0DEF0H
        DAD     B
        DAD     D
        DAD     H
        DAD     SP
        INX     B
        INX     D
        INX     H
        INX     SP
        DCX     B
        DCX     D
        DCX     H
        DCX     SP
        LDAX    B
        LDAX    D
        STAX    B
        STAX    D
        PUSH    B
        PUSH    D
        PUSH    H
        PUSH    PSW
        POP     B
        POP     D
        POP     H
        POP     PSW

; Direct addressing
        LDA     2000H
        STA     2001H
        LHLD    2002H
        SHLD    2003H

; Jumps, calls and returns, plain and on every condition
        JMP     0100H
        JNZ     01010H
        JZ      01121H
        JNC     01232H
        JC      01343H
        JPO     01454H
        JPE     01565H
        JP      01676H
        JM      01787H
        CALL    3000H
        CNZ     03010H
        CZ      03121H
        CNC     03232H
        CC      03343H
        CPO     03454H
        CPE     03565H
        CP      03676H
        CM      03787H
        RET
        RNZ
        RZ
        RNC
        RC
        RPO
        RPE
        RP
        RM
        RST     0
        RST     1
        RST     2
        RST     3
        RST     4
        RST     5
        RST     6
        RST     7

; Input and output
        IN      10H
        OUT     11H

; Accumulator, carry, control and the exchanges
        RLC
        RRC
        RAL
        RAR
        DAA
        CMA
        STC
        CMC
        HLT
        NOP
        EI
        DI
        XCHG
        XTHL
        SPHL
        PCHL
        END
