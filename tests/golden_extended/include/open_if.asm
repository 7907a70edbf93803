	IF	1
	DB	3
