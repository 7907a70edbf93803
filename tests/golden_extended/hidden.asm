; --hide-unassembled: the lines of a false IF are left out, numbers kept
	IF	0
	DB	1
	DB	2
	ELSE
	DB	3
	ENDIF
	END
