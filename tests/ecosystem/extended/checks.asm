$TITLE('Checks of the extended language')
; CHECKS: a program in the extended language (pellux -x) written as for
; CP/M. It prints a line for each check: a name, then a value in four
; hexadecimal digits. Most values are expressions the assembler computed
; (every operator at every level of binding, the four bases, character
; constants, register names, instructions in parentheses); the rest the
; program computes as it runs, from code that uses register names as
; values, $, a parenthesized instruction and a block that DS filled. Then
; it sorts a text and prints it.
;
; It uses every construct of the language but macros: INCLUDE, MACLIB and
; $INCLUDE (found through -I), $TITLE and $EJECT, IF/ELSE/ENDIF nested,
; EQU and SET, names used far above their definitions, long names, DS with
; and without a fill, DB texts, DW lists, statements side by side on a line.

        MACLIB  cpmdefs         ; BDOS, TPA, CONOUT, PRINT, the ports, CR, LF

VERSION EQU     3               ; the program's version: its major number
  INDENT  EQU   2               ; an EQU with blanks before its name
PTR     EQU     H               ; a register under another name
FILLSIZE EQU    6               ; the bytes of the filled block
COUNTER SET     0               ; the checks, counted as the table is laid out

; What IF chooses, nested: the first branch, and in it the second.
        IF      VERSION GE 2
          IF    VERSION AND 1   ; an odd version: its lowest bit is 1
BRANCH      EQU 1
          ELSE
BRANCH      EQU 2
          ENDIF
        ELSE
          IF    VERSION EQ 1
BRANCH      EQU 3
          ELSE
BRANCH      EQU 4
          ENDIF
        ENDIF

; IF takes the lowest bit of its value: IF 2 assembles nothing.
IFBIT   SET     0
        IF      2
IFBIT   SET     1
        ENDIF
        IF      1 AND NOT 0
IFBIT   SET     IFBIT+10H
        ENDIF

; SET again and again; each line sees the newest value.
ACC     SET     1
ACC     SET     ACC*3
ACC     SET     ACC+ACC

; A chain of names each defined below its use: the passes settle it (F1 is
; in FORWARD.INC, at the end).
F3      EQU     F2*2
F2      EQU     F1+1

; CP/M's page zero: the cold start and the BDOS entry at location 5.
        ORG     0
        JMP     START
        DB      0,0             ; IOBYTE and the current drive
        JMP     BDOSENT
$INCLUDE(:F1:CONIO.INC)
$EJECT

        ORG     TPA
START:  LXI     SP,STACK
        LXI     D,BANNER ! CALL PUTS

; The checks the program computes, each into its place in the table.
; MOV A,PTR is MOV A,H.
        LXI     H,5A3CH
        MOV     A,PTR
        MOV     L,A ! MVI H,0
        SHLD    RPTR
; B+1 is 1: register names keep their values in any expression.
        MVI     A,B+1
        MOV     L,A ! MVI H,0
        SHLD    RBPLUS
; CPI (DI) compares with DI's code, 0F3H.
        MVI     A,0F3H
        LXI     H,0
        CPI     (DI)
        JNZ     NOTDI
        INX     H
  NOTDI: SHLD   RDI             ; a label with a colon may stand anywhere
; A jump to $+6 leaves out the three bytes behind its own three.
        LXI     H,1
        JMP     $+6
        LXI     H,0BADH         ; three bytes, jumped over
        SHLD    RDOLLAR
; The sum of the block that DS filled with 0A5H.
        LXI     H,0
        LXI     D,FILLED
        MVI     B,FILLSIZE
SUMMING:LDAX    D
        ADD     L ! MOV L,A
        MVI     A,0 ! ADC H ! MOV H,A
        INX     D
        DCR     B
        JNZ     SUMMING
        SHLD    RFILL
; The words of a DW list, added up.
        LXI     H,0
        LXI     D,WORDS
        MVI     B,NWORDS
ADDWORD:LDAX    D ! MOV C,A ! INX D     ; C: the low byte
        LDAX    D ! INX D
        PUSH    D ! MOV D,A ! MOV E,C ! DAD D ! POP D
        DCR     B
        JNZ     ADDWORD
        SHLD    RLIST
; 1234 times 56 by shifts and adds, as MULX computes it in the table.
        LXI     D,1234          ; DE: the multiplicand, doubled each round
        MVI     B,56            ; B: the multiplier, halved each round
        LXI     H,0
MULTIPLY:MOV    A,B
        ORA     A
        JZ      PRODUCT
        RAR
        MOV     B,A
        JNC     NOADD           ; the bit shifted out: add DE for it
        DAD     D
NOADD:  XCHG ! DAD H ! XCHG     ; DE = DE+DE
        JMP     MULTIPLY
PRODUCT:SHLD    RMUL
; The length of the text to sort, a name defined below its use.
        LXI     H,THE$NUMBER$OF$BYTES$IN$THE$TABLE$TO$SORT
        SHLD    RLEN

; The table: each check's name, then its value.
        MVI     H,HIGH CHECKS ! MVI L,LOW CHECKS
NEXT:   MOV     A,M
        ORA     A               ; a 0 ends the table
        JZ      SORT
        CALL    PUTNAME
        MVI     A,' ' ! CALL PUTC
        MOV     E,M ! INX H
        MOV     D,M ! INX H
        XCHG
        CALL    PUTHEX
        CALL    NEWLINE
        XCHG
        JMP     NEXT

; A bubble sort of the text, then the text.
SORT:   MVI     C,THE$NUMBER$OF$BYTES$IN$THE$TABLE$TO$SORT-1    ; the rounds
ROUND:  LXI     H,LongNameOfTheTableThatGetsSorted
        MOV     B,C             ; the pairs of this round
PAIR:   MOV     A,M
        INX     H
        CMP     M
        JC      INORDER
        JZ      INORDER
        MOV     D,M             ; swap the pair
        MOV     M,A
        DCX     H
        MOV     M,D
        INX     H
INORDER:DCR     B
        JNZ     PAIR
        DCR     C
        JNZ     ROUND
        LXI     D,SORTED ! CALL PUTS
        LXI     D,LONG$NAME$OF$THE$TABLE$THAT$GETS$SORTED ! CALL PUTS
        LXI     D,CRLF ! CALL PUTS
        LXI     D,DONE ! CALL PUTS
        HLT

BANNER: DB      'The extended language''s checks, version '
        DB      '0'+VERSION,'.','0'+VERSION$MINOR,CR,LF,'$'
SORTED: DB      'SORTED $'
DONE:   DB      'All ', '0'+NCHECKS/10, '0'+NCHECKS MOD 10, ' checks shown.'
CRLF:   DB      CR,LF,'$'
$EJECT

; The checks: a name, its last character + 80H, then the value.
CHECKS:
        DB      'PREC1'+80H ! DW 2+3*4           ; * before +
COUNTER SET     COUNTER+1
        DB      'PREC2'+80H ! DW (2+3)*4         ; parentheses first
COUNTER SET     COUNTER+1
        DB      'DIVMOD'+80H ! DW 100/7 MOD 3    ; one level, left to right
COUNTER SET     COUNTER+1
        DB      'SHLADD'+80H ! DW 1 SHL 4+1      ; SHL before +
COUNTER SET     COUNTER+1
        DB      'SHLPAR'+80H ! DW 1 SHL (4+1)
COUNTER SET     COUNTER+1
        DB      'MINUS4'+80H ! DW 0-4            ; modulo 10000H
COUNTER SET     COUNTER+1
        DB      'UDIV'+80H ! DW (0-4)/2          ; unsigned division
COUNTER SET     COUNTER+1
        DB      'USHR'+80H ! DW (0-1) SHR 8      ; unsigned shift
COUNTER SET     COUNTER+1
        DB      'UNEG'+80H ! DW -1 SHR 8         ; unary minus binds like binary
COUNTER SET     COUNTER+1
        DB      'UNARY'+80H ! DW - 3 + 10        ; unary, then binary
COUNTER SET     COUNTER+1
        DB      'HIGHP'+80H ! DW HIGH 1234H+1    ; HIGH before +
COUNTER SET     COUNTER+1
        DB      'LOWP'+80H ! DW LOW 12FFH+1      ; LOW before +
COUNTER SET     COUNTER+1
        DB      'LOWQ'+80H ! DW LOW (12FFH+1)
COUNTER SET     COUNTER+1
        DB      'MULWRAP'+80H ! DW 0FFFFH*2
COUNTER SET     COUNTER+1
        DB      'ADDWRAP'+80H ! DW 0FFFFH+2
COUNTER SET     COUNTER+1
        DB      'SHL16'+80H ! DW 1 SHL 16        ; 16 or more: 0
COUNTER SET     COUNTER+1
        DB      'SHR15'+80H ! DW 8000H SHR 15
COUNTER SET     COUNTER+1
        DB      'MOD'+80H ! DW 1234 MOD 100
COUNTER SET     COUNTER+1
        DB      'MULX'+80H ! DW 1234*56          ; as the code computes it below
COUNTER SET     COUNTER+1
        DB      'EQ'+80H ! DW 5 EQ 5             ; true is 0FFFFH
COUNTER SET     COUNTER+1
        DB      'NE'+80H ! DW 5 NE 5
COUNTER SET     COUNTER+1
        DB      'LT'+80H ! DW 3 LT 4
COUNTER SET     COUNTER+1
        DB      'LE'+80H ! DW 4 LE 3
COUNTER SET     COUNTER+1
        DB      'GT'+80H ! DW 0-1 GT 1           ; unsigned: 0FFFFH > 1
COUNTER SET     COUNTER+1
        DB      'GE'+80H ! DW 2 GE 2
COUNTER SET     COUNTER+1
        DB      'SIGNS'+80H ! DW 5 = 5 AND 1 OR 5 <> 4 AND 2 OR 3 < 4 AND 4 OR 4 <= 3 AND 8 OR 0-1 > 1 AND 10H OR 2 >= 2 AND 20H
COUNTER SET     COUNTER+1
        DB      'RELADD'+80H ! DW 3+2 EQ 5       ; + before EQ
COUNTER SET     COUNTER+1
        DB      'RELPAR'+80H ! DW 3+(2 EQ 5)
COUNTER SET     COUNTER+1
        DB      'NOT0'+80H ! DW NOT 0
COUNTER SET     COUNTER+1
        DB      'NOTEQ'+80H ! DW NOT 5 EQ 5      ; EQ before NOT
COUNTER SET     COUNTER+1
        DB      'NOTAND'+80H ! DW NOT 1 AND 3    ; NOT before AND
COUNTER SET     COUNTER+1
        DB      'ANDOR'+80H ! DW 1 OR 2 AND 3    ; AND before OR
COUNTER SET     COUNTER+1
        DB      'XORAND'+80H ! DW 0F0H XOR 0FFH AND 0FH ; AND before XOR
COUNTER SET     COUNTER+1
        DB      'ORXOR'+80H ! DW 1 OR 1 XOR 3    ; one level, left to right
COUNTER SET     COUNTER+1
        DB      'ANDEQ'+80H ! DW 7 AND 5 EQ 5    ; EQ before AND
COUNTER SET     COUNTER+1
        DB      'BIN'+80H ! DW 1111$0000B        ; a $ inside a number ignored
COUNTER SET     COUNTER+1
        DB      'OCTQ'+80H ! DW 3$77Q
COUNTER SET     COUNTER+1
        DB      'OCTO'+80H ! DW 1$7O
COUNTER SET     COUNTER+1
        DB      'HEX'+80H ! DW 0FF$FFH
COUNTER SET     COUNTER+1
        DB      'DEC'+80H ! DW 65$535D
COUNTER SET     COUNTER+1
        DB      'DECP'+80H ! DW 1000
COUNTER SET     COUNTER+1
        DB      'CHAR'+80H ! DW 'A'
COUNTER SET     COUNTER+1
        DB      'CHAR2'+80H ! DW 'AB'            ; the first character high
COUNTER SET     COUNTER+1
        DB      'QUOTE'+80H ! DW ''''            ; '' is one apostrophe
COUNTER SET     COUNTER+1
        DB      'QUOTE2'+80H ! DW 'A'''
COUNTER SET     COUNTER+1
        DB      'CASE'+80H ! DW 'a'-'A'
COUNTER SET     COUNTER+1
        DB      'REGS'+80H ! DW A*10H+M          ; register names are values
COUNTER SET     COUNTER+1
        DB      'PAIRS'+80H ! DW SP*100H+PSW+B+D+H
COUNTER SET     COUNTER+1
        DB      'INSTR'+80H ! DW (MOV A,M)*100H+(RET) ; an instruction's first byte
COUNTER SET     COUNTER+1
        DB      'INSTR2'+80H ! DW (LXI H,0) SHL 8 OR (RST 7)
COUNTER SET     COUNTER+1
; The values of names and of the choices above.
        DB      'FORWARD'+80H ! DW F3 ! COUNTER SET COUNTER+1
        DB      'INDENT'+80H ! DW INDENT ! COUNTER SET COUNTER+1
        DB      'BRANCH'+80H ! DW BRANCH ! COUNTER SET COUNTER+1
        DB      'IFBIT'+80H ! DW IFBIT ! COUNTER SET COUNTER+1
        DB      'SET'+80H ! DW ACC ! COUNTER SET COUNTER+1
        DB      'LONG'+80H ! DW Number$Of$Bytes$In$The$Table$To$Sort$Too
COUNTER SET     COUNTER+1
        DB      'PARNAME'+80H ! DW (VERSION)*2     ; a name in parentheses
COUNTER SET     COUNTER+1
; What the code above puts in.
        DB      'RPTR'+80H
RPTR:   DW      0
        DB      'RBPLUS'+80H
RBPLUS: DW      0
        DB      'RDI'+80H
RDI:    DW      0
        DB      'RDOLLAR'+80H
RDOLLAR:DW      0
        DB      'RFILL'+80H
RFILL:  DW      0
        DB      'RMUL'+80H
RMUL:   DW      0
        DB      'RLEN'+80H
RLEN:   DW      0
        DB      'RLIST'+80H
RLIST:  DW      0
COUNTER SET     COUNTER+8
        DB      0
NCHECKS EQU     COUNTER         ; the SET name's value here, for the text above

; The text to sort, ended by the $ that PRINT stops at.
LONG$NAME$OF$THE$TABLE$THAT$GETS$SORTED:
        DB      'ZYX8080WV'
THE$NUMBER$OF$BYTES$IN$THE$TABLE$TO$SORT EQU $-LongNameOfTheTableThatGetsSorted
NUMBER$OF$BYTES$IN$THE$TABLE$TO$SORT$TOO EQU THE$NUMBER$OF$BYTES$IN$THE$TABLE$TO$SORT
        DB      '$'

WORDS:  DW      1000H, 200H, 30H, 4
NWORDS  EQU     ($-WORDS)/2

FILLED: DS      FILLSIZE,0A5H   ; FILLSIZE is defined above: DS takes it
        DS      32              ; room for the stack
STACK:
        INCLUDE forward.inc
        END     START
