#!/usr/bin/env python3
"""The editor files of editors/ against real use: Vim takes *.asm as the
pellux file type and its syntax names the fields of a shipped example;
the VS Code problem matcher reads pellux's --gnu-errors lines, and its
grammar and configuration are valid JSON whose patterns compile.

usage: editor_files.py PELLUX REPO"""
import json
import os
import re
import sys
import tempfile

from ecolib import need, run

pellux, repo = sys.argv[1], sys.argv[2]
editors = os.path.join(repo, "editors")
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def vim_syntax():
    (vim,) = need("vim")
    example = os.path.join(repo, "examples", "hello.asm")
    # (line, column, group): the fields of "START:  LXI     SP,STACK" and
    # of the EQU, comment and text lines.
    probes = [(9, 1, "pelluxLabel"), (9, 9, "pelluxInstruction"), (9, 17, "pelluxRegister"),
              (4, 9, "pelluxDirective"), (4, 17, "pelluxNumber"), (4, 33, "pelluxComment"),
              (28, 20, "pelluxText")]
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "out")
        script = ["set rtp^=" + os.path.join(editors, "vim"), "filetype on", "syntax on", "e " + example,
                  "redir! > " + out, "echo &filetype"]
        script += [f"echo synIDattr(synID({line},{column},1),'name')" for line, column, _ in probes]
        script += ["redir END", "qa!"]
        commands = os.path.join(work, "probe.vim")
        with open(commands, "w") as file:
            file.write("\n".join(script) + "\n")
        run([vim, "-Nu", "NONE", "-i", "NONE", "-es", "-S", commands])
        seen = open(out).read().split()
    check(seen[:1] == ["pellux"], f"vim file type: {seen[:1]}")
    for (line, column, group), got in zip(probes, seen[1:]):
        check(got == group, f"vim {line}:{column}: {got}, not {group}")


def vscode_files():
    folder = os.path.join(editors, "vscode")
    package = json.load(open(os.path.join(folder, "package.json")))
    json.load(open(os.path.join(folder, "language-configuration.json")))
    grammar = json.load(open(os.path.join(folder, "syntaxes", "pellux.tmLanguage.json")))
    for pattern in grammar["patterns"]:
        re.compile(pattern["match"])
    matcher = package["contributes"]["problemMatchers"][0]["pattern"]
    expression = re.compile(matcher["regexp"])
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "bad.asm"), "w") as source:
            source.write("        JMP     NOWHERE\n        MVI     A,1+2+3\n        END\n")
        result = run([pellux, "-q", "--gnu-errors", "-W", "bad"], cwd=work)
    lines = result.stderr.decode().splitlines()
    check(len(lines) == 2, f"stderr of pellux: {lines}")
    expected = [("bad.asm", "1", "error"), ("bad.asm", "2", "warning")]
    for line, (file, number, severity) in zip(lines, expected):
        match = expression.match(line)
        check(match is not None, f"problem matcher does not read {line!r}")
        if match:
            got = (match.group(matcher["file"]), match.group(matcher["line"]), match.group(matcher["severity"]))
            check(got == (file, number, severity), f"problem matcher read {got} from {line!r}")


vim_syntax()
vscode_files()
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
