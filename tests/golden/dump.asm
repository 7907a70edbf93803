        ORG     100H
START:  LXI     SP,0200H
LOOP:   JMP     LOOP
        END     START
