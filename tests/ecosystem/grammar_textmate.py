#!/usr/bin/env python3
"""The TextMate grammar of editors/vscode against the tokenizer VS Code
itself uses (vscode-textmate on vscode-oniguruma, from npm at the versions
of textmate/package-lock.json, installed by `npm ci` into the build tree).
Each line of the examples is split into its fields as the assembler reads
them, and every character must carry the scope of its field: the label,
the mnemonic (instruction or directive), the registers, numbers, texts and
operators of the operands, the comment; a label used as an operand none.

usage: grammar_textmate.py REPO WORKDIR"""
import json
import os
import shutil
import sys

from ecolib import need, run, skip

repo, workdir = sys.argv[1], sys.argv[2]
node, npm = need("node", "npm")
here = os.path.dirname(os.path.abspath(__file__))
grammar = os.path.join(repo, "editors", "vscode", "syntaxes", "pellux.tmLanguage.json")
# The examples of the classic language: one with a NAME.options file is in
# the extended language, whose fields this check does not split.
sources = [os.path.join(repo, "examples", name) for name in sorted(os.listdir(os.path.join(repo, "examples")))
           if name.endswith(".asm") and not os.path.exists(os.path.join(repo, "examples", name[:-4] + ".options"))]
sources += [os.path.join(here, "all_forms.asm")]

DIRECTIVES = {"DB", "DW", "DS", "ORG", "END", "EQU", "TITLE", "EJECT"}
REGISTERS = {"A", "B", "C", "D", "E", "H", "L", "M", "SP", "PSW"}
OPERATORS = "+-*/@"
SCOPES = {
    "label": "entity.name.label.pellux",
    "instruction": "keyword.other.instruction.pellux",
    "directive": "keyword.control.directive.pellux",
    "register": "variable.language.register.pellux",
    "number": "constant.numeric.pellux",
    "text": "string.quoted.single.pellux",
    "operator": "keyword.operator.pellux",
    "comment": "comment.line.semicolon.pellux",
    "name": None,  # a label used as an operand: no scope of its own
}


def install():
    """vscode-textmate and vscode-oniguruma as the lock file pins them."""
    folder = os.path.join(workdir, "textmate")
    os.makedirs(folder, exist_ok=True)
    for name in ("package.json", "package-lock.json", "tokenize.js"):
        shutil.copyfile(os.path.join(here, "textmate", name), os.path.join(folder, name))
    done = run([npm, "ci", "--no-audit", "--no-fund", "--loglevel=error"], timeout=240, cwd=folder)
    if done.returncode != 0:
        skip("npm ci failed (no registry?): " + done.stderr.decode(errors="replace").strip()[-400:])
    return folder


def quoted_end(line, at):
    """The end of the quoted text that starts at line[at] ('' inside it is
    an apostrophe), or the end of the line."""
    at += 1
    while at < len(line):
        if line[at] == "'":
            if line[at + 1:at + 2] != "'":
                return at + 1
            at += 1
        at += 1
    return len(line)


def fields(line):
    """(start, end, kind) of each part of a line that has a scope."""
    parts = []
    at = 0
    comment = len(line)
    while at < len(line):
        if line[at] == "'":
            at = quoted_end(line, at)
        elif line[at] == ";":
            comment = at
            break
        else:
            at += 1
    if comment < len(line):
        parts.append((comment, len(line), "comment"))
    words = []  # (start, end) of the blank- or comma-separated fields
    at = 0
    while at < comment:
        if line[at] in " \t,":
            at += 1
            continue
        start = at
        while at < comment and line[at] not in " \t,":
            at = quoted_end(line, at) if line[at] == "'" else at + 1
        words.append((start, min(at, comment)))
    if not words:
        return parts
    if words[0][0] == 0:
        parts.append((words[0][0], words[0][1], "label"))
        words = words[1:]
    if not words:
        return parts
    start, end = words[0]
    mnemonic = line[start:end].upper()
    parts.append((start, end, "directive" if mnemonic in DIRECTIVES else "instruction"))
    if mnemonic == "TITLE":
        return parts  # its text is the subtitle, read as it stands
    for start, end in words[1:]:
        parts.extend(terms(line, start, end))
    return parts


def terms(line, start, end):
    """The terms and operators of an operand."""
    found = []
    at = start
    while at < end:
        if line[at] in OPERATORS and at > start:
            found.append((at, at + 1, "operator"))
            at += 1
            continue
        term = at
        while at < end and not (line[at] in OPERATORS and at > term):
            at = quoted_end(line, at) if line[at] == "'" else at + 1
        text = line[term:at].upper()
        if text.startswith("'"):
            kind = "text"
        elif text in REGISTERS:
            kind = "register"
        elif text == "$" or text[:1].isdigit():
            kind = "number"
        else:
            kind = "name"
        found.append((term, at, kind))
    return found


def scope_at(tokens, column):
    for token in tokens:
        if token["start"] <= column < token["end"]:
            return token["scopes"][-1] if len(token["scopes"]) > 1 else None
    return None


def main():
    folder = install()
    done = run([node, os.path.join(folder, "tokenize.js"), grammar] + sources, cwd=folder)
    if done.returncode != 0:
        print(done.stderr.decode(errors="replace"))
        print("FAIL: tokenize.js ended with status", done.returncode)
        return 1
    tokenized = json.loads(done.stdout)
    failures = []
    seen = {kind: 0 for kind in SCOPES}
    for source in sources:
        lines = open(source, encoding="latin-1").read().split("\n")
        for number, (line, tokens) in enumerate(zip(lines, tokenized[source]), start=1):
            for start, end, kind in fields(line):
                seen[kind] += 1
                wrong = [column for column in range(start, end) if scope_at(tokens, column) != SCOPES[kind]]
                if wrong:
                    got = scope_at(tokens, wrong[0])
                    failures.append(f"{os.path.basename(source)}:{number}: {line[start:end]!r} ({kind}) has {got} "
                                    f"at column {wrong[0] + 1}, not {SCOPES[kind]}")
    # Every kind of field is met, so that none of the checks is empty.
    failures += [f"no {kind} in the examples" for kind, count in seen.items() if count == 0]
    for failure in failures[:40]:
        print("FAIL:", failure)
    if not failures:
        print("grammar: " + ", ".join(f"{count} {kind}" for kind, count in seen.items()))
    return 1 if failures else 0


sys.exit(main())
