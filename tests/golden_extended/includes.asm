$CREF
$TITLE('Includes')
$MOD85
	MACLIB	defs		; include/DEFS.LIB through -I
	INCLUDE	'nest1.asm'
	INCLUDE	missing.asm
$INCLUDE(:F1:ONE.ASM)
	CALL	BDOS
	INCLUDE	cycle_a.asm
	INCLUDE	open_if.asm
	JMP	INNER
	END
