; every directive
        TITLE   DIRECTIVES SEEN ONCE ; with a comment
SIZE    EQU     10H
NEG     EQU     0-1
        ORG     100H
START:  DB      1,2,3 4
        DB      'HELLO',0DH,0AH,'A',''
        DB      'a;b'   ; quote past the semicolon
        DW      1234H,5,START,0FFFFH,-1
        DS      SIZE
        DS      0
        EJECT
        TITLE   SECOND
BUF:    DS      2
        ORG     0
        DB      BUF/2,SIZE*2,SIZE+1,SIZE-1,7@3
        END     START
