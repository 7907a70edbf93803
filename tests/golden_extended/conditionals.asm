; IF tests the lowest bit; lines not assembled are listed and marked
YES	EQU	0FFFFH
	IF	YES
	DB	1
	IF	0
	DB	2
	IF	YES
	DB	3
	ELSE
	DB	4
	ENDIF
	ELSE
	DB	5
	ENDIF
	ELSE
	DB	6
	ENDIF
	IF	2		; lowest bit 0: nothing
	DB	7
	ENDIF
	IF	3 GT 2
	DB	8
	ENDIF
	ELSE
	ENDIF
	IF	1
	ELSE
	ELSE
	ENDIF
	IF	1
	END
