	DB	'one'
