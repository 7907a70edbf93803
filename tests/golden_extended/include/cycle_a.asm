	INCLUDE	cycle_b.asm
