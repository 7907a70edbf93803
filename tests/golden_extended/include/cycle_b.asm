	INCLUDE	cycle_a.asm
