" pellux sources: 8080/8085 assembly in the classic columns (in place of
" Vim's own asm type for these names).
autocmd BufNewFile,BufRead *.asm,*.ASM set filetype=pellux
