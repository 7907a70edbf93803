$CREF
; macros: parameters, &, < >, %expr, NUL, LOCAL, nesting, EXITM, REPT, IRP, IRPC
	MACLIB	defs
	MACLIB	print
SAVE	MACRO	REGS		;; push the pairs given
	IRP	R,<REGS>
	PUSH	R
	ENDM
	ENDM
ENTRY	MACRO	NAME,N
NAME&N:	DB	'&NAME',N	; a text joined to a number
	ENDM
LOADA	MACRO	V
	IF	NUL V
	XRA	A		; no value: A is 0
	EXITM
	ENDIF
	MVI	A,V
	ENDM
	ORG	100H
START:	SAVE	<B,D,H>
	ENTRY	E,1
	ENTRY	F,%2*3
	LOADA
	LOADA	'x'
	PRINT	HELLO
	PRINT	HELLO
; REPT with no rounds and with four, IRPC per character
	REPT	0
	NOP
	ENDM
N	SET	0
	REPT	4
N	SET	N+1
	IF	N EQ 3
	EXITM
	ENDIF
	DB	N
	ENDM
	IRPC	C,HI
	DB	'&C'
	ENDM
; errors: too many arguments, a call with an undefined name inside
	LOADA	1,2
	LOADA	NOWHERE
HELLO:	DB	'hello$'
	END	START
