	DB	'€ÿ°'
Lé[2J:	NOP ; ]2;owned
	MVI	A,
	END
