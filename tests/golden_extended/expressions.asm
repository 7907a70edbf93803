; Precedence, 16-bit unsigned values, numbers and texts
	ORG	100H
	DW	2+3*4, (2+3)*4, 7 MOD 3 SHL 2
	DW	(0-4)/2, (0-1) SHR 8, -1 SHR 8
	DW	1 SHL 16, NOT 0 AND 0F0FH, 1 OR 2 XOR 3
	DW	5 EQ 5, 5 NE 5, 3 LT 4, 4 LE 3, 'AB', HIGH 1234H + 1
	DB	-1, 0FFH, 5 GT 4, LOW (1234H + 3), 1110$0000B, 17Q, 17O, 99D
	DB	'It''s', 'AB'+80H, 'A'+1
	DW	$, MAX$LEN, maxlen
MAXLEN	EQU	10
	MVI	A,B+1 ! MOV	A,PTR ! LXI	SP,$+3
PTR	EQU	H
	CPI	(DI) ! PUSH PSW ! POP B ! RST 7 ! LDAX D ! DAD SP
	DS	2,0E5H
	DS	2
	DB	1
SIGNIFICANT$TO$THE$LAST$CHARACTER1 EQU 1	; names in full, $ ignored
SIGNIFICANTTOTHELASTCHARACTER2 EQU significant$to$the$last$character1+1
	END
