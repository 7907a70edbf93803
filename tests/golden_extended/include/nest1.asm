	INCLUDE	nest2.asm
	DB	1
