$CREF   NOP
LOOP:   MVI     A,1
        MVI     B,2
        MOV     A,B
        LXI     H,LOOP
        LXI     SP,0FF00H
        LXI     D,DATA
        LXI     B,0
        LXI     PSW,0
        PUSH    PSW
        POP     B
        DAD     SP
        INX     H
        DCX     D
        INR     M
        DCR     A
        ADD     B
        ADC     C
        SUB     D
        SBB     E
        ANA     H
        XRA     L
        ORA     M
        CMP     A
        ADI     1
        ACI     2
        SUI     3
        SBI     4
        ANI     5
        XRI     6
        ORI     7
        CPI     8
        LDA     DATA
        STA     DATA
        LHLD    DATA
        SHLD    DATA
        LDAX    B
        STAX    D
        XCHG
        XTHL
        SPHL
        PCHL
        RLC
        RRC
        RAL
        RAR
        DAA
        CMA
        STC
        CMC
        EI
        DI
        RIM
        SIM
        IN      10H
        OUT     20H
        RST     7
        JMP     LOOP
        JNZ     LOOP
        JZ      LOOP
        JNC     LOOP
        JC      LOOP
        JPO     LOOP
        JPE     LOOP
        JP      LOOP
        JM      LOOP
        CALL    LOOP
        CNZ     LOOP
        CZ      LOOP
        CNC     LOOP
        CC      LOOP
        CPO     LOOP
        CPE     LOOP
        CP      LOOP
        CM      LOOP
        RET
        RNZ
        RZ
        RNC
        RC
        RPO
        RPE
        RP
        RM
        HLT
DATA:   DW      $
        END
