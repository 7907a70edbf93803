" Vim syntax for pellux sources: a label in column 1, a mnemonic, operands,
" a comment from the first semicolon. Upper and lower case are one.
if exists('b:current_syntax')
  finish
endif
syntax case ignore

syntax match pelluxComment ";.*$"
syntax match pelluxLabel "^[^ \t;,:0-9+-][^ \t;,:]*:\="
syntax region pelluxText start="'" skip="''" end="'" oneline contained containedin=pelluxOperands
syntax match pelluxNumber "\<[0-9][0-9A-F]*H\>" contained containedin=pelluxOperands
syntax match pelluxNumber "\<[01]\+B\>" contained containedin=pelluxOperands
syntax match pelluxNumber "\<[0-9]\+\>" contained containedin=pelluxOperands
syntax match pelluxNumber "\$" contained containedin=pelluxOperands
syntax keyword pelluxRegister A B C D E H L M SP PSW contained containedin=pelluxOperands
syntax match pelluxOperands "\s\+[^;]*" contained

syntax keyword pelluxDirective DB DW DS ORG END EQU TITLE EJECT nextgroup=pelluxOperands
syntax keyword pelluxInstruction ACI ADC ADD ADI ANA ANI CALL CC CM CMA CMC CMP CNC CNZ CP CPE CPI CPO CZ
      \ DAA DAD DCR DCX DI EI HLT IN INR INX JC JM JMP JNC JNZ JP JPE JPO JZ LDA LDAX LHLD LXI MOV MVI NOP
      \ ORA ORI OUT PCHL POP PUSH RAL RAR RC RET RIM RLC RM RNC RNZ RP RPE RPO RRC RST RZ SBB SBI SHLD SIM
      \ SPHL STA STAX STC SUB SUI XCHG XRA XRI XTHL nextgroup=pelluxOperands

highlight default link pelluxComment Comment
highlight default link pelluxLabel Identifier
highlight default link pelluxText String
highlight default link pelluxNumber Number
highlight default link pelluxRegister Type
highlight default link pelluxDirective PreProc
highlight default link pelluxInstruction Statement

let b:current_syntax = 'pellux'
