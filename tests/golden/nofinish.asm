; the last line is not END
        MVI     A,1
        MVI     B,2
