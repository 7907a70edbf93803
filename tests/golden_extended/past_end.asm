; Code past 0FFFFH is an error, not a wrap
	ORG	0FFFEH
	DW	1
	NOP
	END
