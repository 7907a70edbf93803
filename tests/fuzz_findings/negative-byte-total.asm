        DS      0-5
        NOP
        END
