;;; pellux.el --- pellux sources and their language server in Emacs  -*- lexical-binding: t -*-

;; A mode for 8080/8085 sources in pellux's dialect, eglot on pellux-lsp,
;; and compilation-mode reading --gnu-errors ("FILE:LINE: error: ...") as
;; it reads any GNU-style message.

(require 'eglot)

(defvar pellux-font-lock-keywords
  `((";.*$" . font-lock-comment-face)
    ("^[^ \t;,:0-9+-][^ \t;,:]*:?" . font-lock-function-name-face)
    (,(regexp-opt '("DB" "DW" "DS" "ORG" "END" "EQU" "TITLE" "EJECT") 'words) . font-lock-preprocessor-face)
    (,(regexp-opt '("A" "B" "C" "D" "E" "H" "L" "M" "SP" "PSW") 'words) . font-lock-type-face)
    ("'[^']*'" . font-lock-string-face)
    ("\\<[0-9][0-9A-Fa-f]*[Hh]?\\>" . font-lock-constant-face))
  "Highlighting of pellux sources.")

;;;###autoload
(define-derived-mode pellux-mode prog-mode "pellux"
  "Major mode for pellux 8080/8085 assembly sources."
  (setq-local comment-start "; ")
  (setq-local font-lock-defaults '(pellux-font-lock-keywords nil t))
  (setq-local compile-command
              (concat "pellux -q --gnu-errors "
                      (file-name-sans-extension (file-name-nondirectory (or buffer-file-name "prog"))))))

;;;###autoload
(add-to-list 'auto-mode-alist '("\\.[aA][sS][mM]\\'" . pellux-mode))
(add-to-list 'eglot-server-programs '(pellux-mode "pellux-lsp"))
(add-hook 'pellux-mode-hook #'eglot-ensure)

(provide 'pellux)
;;; pellux.el ends here
