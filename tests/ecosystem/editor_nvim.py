#!/usr/bin/env python3
"""Neovim as a real client of pellux-lsp, through editors/nvim/pellux.lua:
nvim_client.lua opens a file with an error and checks the diagnostics, a
jump to a definition, a hover and new settings; then, in the extended
language, a file that INCLUDEs another from lib/: the included file's error
on the INCLUDE line, and a jump into it. Neovim runs headless with
no configuration of the user's, its state in a scratch directory.

usage: editor_nvim.py PELLUX_LSP REPO"""
import os
import sys
import tempfile

from ecolib import need, run

server, repo = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
(nvim,) = need("nvim")
SOURCE = ("        ORG     100H\n"
          "START:  JMP     NOWHERE         ; an error\n"
          "        MVI     B,1+2+3         ; a warning\n"
          "        JMP     START\n"
          "        END     START\n")
INCLUDER = ("        ORG     100H\n"
            "        INCLUDE defs.asm\n"
            "START:  MVI     A,COUNT\n"
            "        JMP     START\n"
            "        END     START\n")
INCLUDED = ("COUNT   EQU     3\n"
            "        MVI     B,NOWHERE\n")

with tempfile.TemporaryDirectory() as work:
    source = os.path.join(work, "prog.asm")
    with open(source, "w") as file:
        file.write(SOURCE)
    includer = os.path.join(work, "main.asm")
    with open(includer, "w") as file:
        file.write(INCLUDER)
    os.mkdir(os.path.join(work, "lib"))
    with open(os.path.join(work, "lib", "defs.asm"), "w") as file:
        file.write(INCLUDED)
    env = dict(os.environ, PELLUX_LSP=server, PELLUX_REPO=repo, PELLUX_SOURCE=source, PELLUX_INCLUDER=includer,
               HOME=work)
    for kind in ("CONFIG", "DATA", "STATE", "CACHE"):
        env[f"XDG_{kind}_HOME"] = os.path.join(work, kind.lower())
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "nvim_client.lua")
    done = run([nvim, "--headless", "-u", "NONE", "-i", "NONE", "-n", "-c", "luafile " + script],
               timeout=120, cwd=work, env=env)
    output = (done.stdout + done.stderr).decode(errors="replace")
    if done.returncode != 0 or "FAIL" in output:
        print(output)
        print(f"FAIL: nvim ended with status {done.returncode}")
        sys.exit(1)
print("nvim: diagnostics, definition, hover, settings and an include as expected")
