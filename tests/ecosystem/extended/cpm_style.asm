; A program written as for CP/M: it calls the BDOS at location 5 for its
; output, and carries a small BDOS of its own that prints on the 88-2SIO.
; It lists a table of names, each ended by its last character + 80H.
	MACLIB	CPMDEFS		; BDOS, TPA, function numbers, ports
MAX$LEN	EQU	16		; the longest name the table may hold
DEBUG	EQU	0		; 1: also print the table's address
NNAMES	SET	0		; counted as the table is laid out

	ORG	0
	JMP	START		; the cold start goes straight to the program
	DB	0,0		; IOBYTE and current drive, as CP/M keeps them
	JMP	BDOSENT		; location 5: the entry of every call

; The small BDOS: C = CONOUT prints E, C = PRINT the text at DE up to $.
BDOSENT:MOV	A,C
	CPI	CONOUT
	JZ	CHAR
	CPI	PRINT
	RNZ			; any other function: nothing
STRING:	LDAX	D
	CPI	'$'
	RZ
	PUSH	D
	MOV	E,A
	CALL	CHAR
	POP	D
	INX	D
	JMP	STRING
CHAR:	IN	SIOST
	ANI	TXRDY
	JZ	CHAR
	MOV	A,E
	OUT	SIODAT
	RET

	ORG	TPA
START:	LXI	SP,STACK
	LXI	D,BANNER
	MVI	C,PRINT
	CALL	BDOS
	MVI	H,HIGH NAMES	; HL walks the table
	MVI	L,LOW NAMES
NEXT:	MOV	A,M
	ORA	A		; a 0 ends the table
	JZ	DONE
	MVI	B,0		; the length of this name
NAME:	MOV	A,M
	ANI	7FH
	MOV	E,A
	PUSH	H ! PUSH B	; the BDOS may change every register
	MVI	C,CONOUT
	CALL	BDOS
	POP	B ! POP H
	INR	B
	MOV	A,M
	INX	H
	ORA	A		; the high bit marks the last character
	JP	NAME
	PUSH	H
	MVI	E,' '
	CALL	PUTCHR
	MOV	A,B
	CALL	DECIMAL
	CALL	NEWLN
	POP	H
	JMP	NEXT
DONE:	MVI	A,NCOUNT	; how many names the table held
	CALL	DECIMAL
	LXI	D,TRAILER
	MVI	C,PRINT
	CALL	BDOS
	IF	DEBUG
	LXI	D,NAMES		; not assembled: DEBUG is 0
	ENDIF
	HLT

; A in decimal, 0 to 99.
DECIMAL:MVI	B,'0'-1
TENS:	INR	B
	SUI	10
	JNC	TENS
	ADI	10+'0'
	PUSH	PSW
	MOV	A,B
	CPI	'0'
	MOV	E,A
	CNZ	PUTCHR		; no leading zero
	POP	PSW
	MOV	E,A
PUTCHR:	MVI	C,CONOUT
	JMP	BDOS		; its RET returns to our caller

NEWLN:	LXI	D,CRLF
	MVI	C,PRINT
	JMP	BDOS

BANNER:	DB	'Names of up to ', '0'+MAX$LEN/10, '0'+MAX$LEN MOD 10
	DB	' characters:'
CRLF:	DB	CR,LF,'$'
TRAILER:DB	' names',CR,LF,'$'

NAMES:	DB	'ALPHA'+80H
NNAMES	SET	NNAMES+1
	DB	'BETA'+80H
NNAMES	SET	NNAMES+1
	DB	'X'+80H		; one character: the mark on it alone
NNAMES	SET	NNAMES+1
	DB	'SIXTEEN$LETTERS!'+80H
NNAMES	SET	NNAMES+1
	IF	NNAMES GT 3 AND MAX$LEN GE 16
	DB	'GAMMA'+80H
NNAMES	SET	NNAMES+1
	ENDIF
	DB	0
NCOUNT	EQU	NNAMES		; a SET name's value now, for the code above
	DS	32		; room for the stack
STACK:
	END	START
