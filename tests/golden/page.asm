$CREF   ; an HTML page: labels and their uses, errors, DS, an ORG back
        TITLE   PAGE & <MAP>
PORT    EQU     10H             ; an EQU value, not an address
        ORG     100H
START:  LXI     SP,STACK
        LXI     H,TEXT
LOOP:   MOV     A,M
        ORA     A
        JZ      DONE
        OUT     PORT
        INX     H
        JMP     LOOP
DONE:   JMP     MISSING         ; not defined: an error
TEXT:   DB      '<script>alert(1)</script> "&"',0
; </pre> & a comment with "quotes" and 'apostrophes' <b>bold</b>
DUP:    NOP
DUP:    NOP
        DW      TEXT,DUP,TEXT+1
BUFFER: DS      40H
STACK:
        ORG     103H            ; back over the code above
PATCH:  JMP     LOOP
        ORG     0F000H
ROM:    DB      0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22
; glyphs, never controls:  [31m  ° à ÿ
        END     START
