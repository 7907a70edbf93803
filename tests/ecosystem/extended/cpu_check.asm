; An instruction check in the manner of the era's CPU tests and monitors:
; each check sets the flags with an instruction, a macro tests the flag
; and prints the check's name when it fails; macros also print the texts
; and drive the 88-2SIO console port. It ends with the count of checks.
	MACLIB	CPMDEFS		; ports, CR and LF
CHECKS	SET	0		; counted as the checks are laid out

; Wait until the 88-2SIO can take a character.
WAITTX	MACRO
	LOCAL	WAIT
WAIT:	IN	SIOST
	ANI	TXRDY
	JZ	WAIT
	ENDM

; Print TEXT and a new line; with no text, only the new line.
SAY	MACRO	TEXT
	LOCAL	MSG,PAST
	IF	NUL TEXT
	CALL	NEWLN
	EXITM
	ENDIF
	LXI	H,MSG
	CALL	PUTS
	JMP	PAST
MSG:	DB	TEXT,CR,LF,0	;; the text behind the code that prints it
PAST:
	ENDM

; Print each character of WORD, one MVI and CALL apiece.
SPELL	MACRO	WORD
	IRPC	CH,WORD
	MVI	A,'&CH'
	CALL	OUTCH
	ENDM
	ENDM

; The check: COND (Z, NZ, C, NC, PE, PO, M, P) must hold, or NAME is
; printed and counted as failed.
CHECK	MACRO	COND,NAME
	LOCAL	GOOD
CHECKS	SET	CHECKS+1
	J&COND	GOOD
	CALL	FAIL
	DB	NAME,0
GOOD:
	ENDM

; A in, then A compared with WANT: Z when they agree.
LOADS	MACRO	REG,VALUE
	MVI	REG,VALUE
	MOV	A,REG
	CPI	VALUE
	ENDM

; The total, as text: %CHECKS passes the count in decimal.
TOTAL	MACRO	COUNT
	LXI	H,TMSG
	CALL	PUTS
	JMP	TPAST
TMSG:	DB	'&COUNT checks: ',0
TPAST:
	ENDM

	ORG	TPA
START:	LXI	SP,STACK
	SPELL	8080
	SAY	' check, with macros'
	SAY

	SAY	'registers'
	IRP	R,<B,C,D,E,H,L>
	LOADS	R,5AH
	CHECK	Z,'MVI and MOV A,&R'
	LOADS	R,0A5H
	CHECK	Z,'MVI and MOV A,&R again'
	ENDM
	LXI	B,1234H
	MOV	A,B
	CPI	12H
	CHECK	Z,'LXI B, high byte'
	MOV	A,C
	CPI	34H
	CHECK	Z,'LXI B, low byte'

	SAY	'arithmetic'
	MVI	A,0FFH
	ADI	1
	CHECK	C,'ADI carry'
	CHECK	Z,'ADI zero'
	MVI	A,7FH
	ADI	1
	CHECK	M,'ADI sign'
	CHECK	NC,'ADI no carry'
	MVI	A,3
	SUI	5
	CHECK	C,'SUI borrow'
	CPI	0FEH
	CHECK	Z,'SUI result'
	MVI	A,99H
	ADI	1
	DAA
	CHECK	C,'DAA carry'
	CHECK	Z,'DAA zero'
	MVI	A,5
	MVI	B,3
	SUB	B
	CPI	2
	CHECK	Z,'SUB B'
	STC
	MVI	A,1
	ACI	1
	CPI	3
	CHECK	Z,'ACI with carry'

	SAY	'logic'
	MVI	A,03H
	ORA	A
	CHECK	PE,'ORA even parity'
	MVI	A,01H
	ORA	A
	CHECK	PO,'ORA odd parity'
	STC
	XRA	A
	CHECK	NC,'XRA clears carry'
	CHECK	Z,'XRA A zero'
	MVI	A,0F0H
	ANI	3CH
	CPI	30H
	CHECK	Z,'ANI'
	CMA
	CPI	0CFH
	CHECK	Z,'CMA'

	SAY	'rotates'
	MVI	A,81H
	RLC
	CHECK	C,'RLC carry'
	REPT	7		; eight in all: back where it began
	RLC
	ENDM
	CPI	81H
	CHECK	Z,'RLC eight times'
	ORA	A
	MVI	A,1
	RAR
	CHECK	C,'RAR carry'
	ORA	A		; RAR leaves Z as it was
	CHECK	Z,'RAR zero'

	SAY	'stack and pairs'
	LXI	B,1234H
	PUSH	B
	POP	D
	MOV	A,E
	CPI	34H
	CHECK	Z,'PUSH B, POP D'
	LXI	H,0FFFFH
	INX	H
	MOV	A,H
	ORA	L
	CHECK	Z,'INX past 0FFFFH'
	LXI	H,100H
	LXI	D,200H
	XCHG
	MOV	A,D
	CPI	1
	CHECK	Z,'XCHG'
	LXI	H,1
	DAD	H
	DAD	H
	MOV	A,L
	CPI	4
	CHECK	Z,'DAD H'

	SAY
	TOTAL	%CHECKS
	LDA	FAILS
	ORA	A
	JNZ	SOME
	SAY	'all passed'
	HLT
SOME:	SAY	'some failed'
	HLT

; The character in A on the console.
OUTCH:	PUSH	PSW
	WAITTX
	POP	PSW
	OUT	SIODAT
	RET

; The text at HL up to a 0; HL is then behind the 0.
PUTS:	MOV	A,M
	INX	H
	ORA	A
	RZ
	CALL	OUTCH
	JMP	PUTS

NEWLN:	MVI	A,CR
	CALL	OUTCH
	MVI	A,LF
	JMP	OUTCH

; A check failed: the name follows the call; print it, count it and go on
; behind it.
FAIL:	POP	H
	LDA	FAILS
	INR	A
	STA	FAILS
	PUSH	H
	LXI	H,FAILED
	CALL	PUTS
	POP	H
	CALL	PUTS
	PUSH	H
	CALL	NEWLN
	POP	H
	PCHL

FAILED:	DB	'failed: ',0
FAILS:	DB	0
	DS	32
STACK:
	END	START
