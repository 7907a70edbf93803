; a first program
        ORG     100H
START:  LXI     SP,0200H
        MVI     A,5
        END     100H
