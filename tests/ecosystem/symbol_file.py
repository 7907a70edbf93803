#!/usr/bin/env python3
"""The symbol file (--sym) of every example and golden source lists every
label with the value that the listing's symbol table dump gives it, and
under its name in full: the dump cuts names to six characters, so each
line of the .sym, cut so, must pair with one entry of the dump (the
register names aside), and its full name must be the one a line of the
source defines (in column 1).

usage: symbol_file.py PELLUX SOURCE_DIR"""
import collections
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ecolib  # noqa: E402

REGISTERS = {("A", 7), ("B", 0), ("C", 1), ("D", 2), ("E", 3), ("H", 4), ("L", 5), ("M", 6),
             ("SP", 3), ("PSW", 3)}
# One entry of the dump: the name in six columns, the value, four blanks.
ENTRY = re.compile(r"(\S[^ ]{0,5}) *([0-9A-F]{4}) {4}")
# A .sym line; names that emulators would not read stand behind a "; ".
SYMBOL = re.compile(r"(?:; )?(\S+):? EQU ([0-9A-F]+)H")


def dump_entries(listing):
    """(name, value) of each entry of the symbol table dump, page headers skipped."""
    entries = []
    for line in listing.split("SYMBOL  TABLE  DUMP:\r\n", 1)[1].split("\r\n"):
        chunks = [line[i:i + 15] for i in range(0, len(line), 15)]
        found = [ENTRY.fullmatch(chunk) for chunk in chunks]
        if chunks and all(found):
            entries += [(m.group(1), int(m.group(2), 16)) for m in found]
    return entries


def check(pellux, source, workdir):
    stem = os.path.join(workdir, os.path.splitext(os.path.basename(source))[0])
    shutil.copyfile(source, stem + ".asm")
    done = ecolib.run([pellux, "--sym", stem], env=dict(os.environ, SOURCE_DATE_EPOCH="0"),
                      stdin=subprocess.DEVNULL)
    if done.returncode not in (0, 1):
        return [f"pellux ended with {done.returncode}: {done.stderr.decode(errors='replace')}"], 0
    with open(stem + ".lst", "rb") as lst:
        listing = lst.read().decode("latin-1")
    with open(stem + ".sym", "rb") as sym:
        lines = sym.read().decode("latin-1").split("\r\n")
    problems = []
    if lines[-1] != "":
        problems.append("the last line does not end with CR LF")
    symbols = []
    for line in lines[:-1]:
        match = SYMBOL.fullmatch(line)
        if not match:
            problems.append(f"a line that is no symbol: {line!r}")
            continue
        symbols.append((match.group(1), int(match.group(2), 16)))
    dumped = collections.Counter(entry for entry in dump_entries(listing) if entry not in REGISTERS)
    listed = collections.Counter((name[:6], value) for name, value in symbols)
    if listed != dumped:
        problems.append(f"only in the .sym: {sorted((listed - dumped).elements())}, "
                        f"only in the dump: {sorted((dumped - listed).elements())}")
    # As pellux reads it: NUL bytes dropped, a bare CR ends a line too.
    with open(source, "rb") as text:
        lines = text.read().decode("latin-1").replace("\0", "")
    for name, _ in symbols:
        if not re.search(r"(?:^|\r)" + re.escape(name) + r"(?::|[ \t\r]|$)", lines, re.I | re.M):
            problems.append(f"{name}: no line of the source defines it under this name")
    return problems, len(symbols)


def main():
    pellux, root = sys.argv[1], sys.argv[2]
    sources = sorted(glob.glob(os.path.join(root, "examples", "*.asm")) +
                     glob.glob(os.path.join(root, "tests", "golden", "*.asm")))
    failures = 0
    total = 0
    for source in sources:
        if ecolib.source_options(source):
            # An example in the extended language: its dump holds names in
            # full and its labels stand in the files it includes too.
            print(f"skip {os.path.relpath(source, root)}: in the extended language")
            continue
        with tempfile.TemporaryDirectory(prefix="pellux-sym-") as workdir:
            problems, count = check(pellux, source, workdir)
        total += count
        name = os.path.relpath(source, root)
        for problem in problems:
            print(f"FAIL {name}: {problem}")
        if not problems:
            print(f"ok {name}")
        failures += bool(problems)
    if total < 50:
        print(f"FAIL: {total} symbols in all, 50 or more wanted")
        failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
