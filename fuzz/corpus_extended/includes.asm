; a file included three ways, a label in it used above
        JMP     INSIDE
        INCLUDE part.inc
        MACLIB  part
$INCLUDE(:F1:part.inc)
        INCLUDE 'missing.inc'
        INCLUDE prog.asm
        DW      INSIDE, OUTSIDE
OUTSIDE:END     INSIDE
;;PART;;
; the included file: a label, an IF left open
INSIDE: DB      'part'+80H
        IF      1
        DS      2,0E5H
