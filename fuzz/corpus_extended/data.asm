$TITLE('data of every kind')
; texts, fills, words, long names, statements side by side
A$VERY$LONG$NAME$OF$MORE$THAN$THIRTY$ONE$LETTERS EQU 1
        DB      'AB'+80H, 'X'+80H, 'it''s', '', 'A'-'B', 0-300 ! DW $, 'AB', 1, 2
        DS      3,0FFH ! DS 0 ! DS 2,300
   INDENTED EQU avery$long$name$of$morethanthirtyoneletters
L1:MOV A,B ! L2: MOV A,C
L3      NOP ; a comment ! NOP
$EJECT
$NOLIST
        ORG     0FFFEH
        DW      1, 2
        NOP
        END     L1 ! NOP
        NOP
