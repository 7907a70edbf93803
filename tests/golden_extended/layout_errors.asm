; Where the value decides the layout, a name must be known above
	ORG	LATER
	DS	SIZE
SIZE	EQU	LATER-1		; defined, but from a later label
	DS	SIZE
	IF	LATER
	NOP
	ENDIF
LATER:	NOP
SIZE	EQU	3		; once only
MOVED	SET	UNSET+1
UNSET	SET	2
	MVI	A,300H
	MOV	A,8
	LXI	PSW,0
	PUSH	SP
	LDAX	H
	RST	8
	JMP	NOWHERE
	DB	1/0
	END
