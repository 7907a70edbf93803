#!/usr/bin/env python3
"""An editor, started in the current directory, lands on the faulty lines
from the --gnu-errors reports: each report is read the way the default
patterns of Vim's quickfix ('errorformat' "%f:%l:%m") and of Emacs'
compilation mode (its `gnu' regexp) read a compiler message, the named file
is opened, and the line at the given number holds the fault. The sources
have TITLE and EJECT lines (which the listing does not number), CR LF and
LF line ends, one lies in a subfolder and one is found by the upper-case
fallback.

usage: editor_jump.py PELLUX"""
import os
import re
import subprocess
import sys
import tempfile

# Vim: %f is the longest text up to the ":" that a number follows.
VIM = re.compile(r"^(?P<file>.+?):(?P<line>\d+):(?P<message>.*)$")
# Emacs (compilation-error-regexp-alist-alist, gnu), the parts that apply:
# a file name without blanks before ":", the line, then ": " and the text.
EMACS = re.compile(r"^(?P<file>[^\s:][^\n:]*?):(?P<line>[0-9]+):\s*(?:(?P<severity>error|warning):)?(?P<message>.*)$")

SOURCES = {
    # name on disk: (argument, lines, line end)
    "sub/mon.asm": ("sub/mon", [
        "        TITLE   MONITOR",
        "START:  MVI     A,0-1           ; bad byte",
        "        EJECT",
        "        JMP     NOWHERE         ; bad label",
        "        TITLE   SECOND",
        "        EJECT",
        "        LXI     PSW,1           ; bad pair",
        "        END",
    ], "\r\n"),
    "PROG.ASM": ("prog", [
        "        EJECT",
        "        NOP",
        "        FOO                     ; bad op-code",
        "        END",
    ], "\n"),
}


def editor_lines(path):
    """The lines as an editor shows them: split at LF, a CR before it taken
    as part of the line end (Vim's dos format, Emacs' dos coding)."""
    with open(path, "rb") as text:
        return [line.rstrip(b"\r").decode("latin-1") for line in text.read().split(b"\n")]


def main():
    pellux = os.path.realpath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as work:
        os.mkdir(os.path.join(work, "sub"))
        for name, (argument, lines, end) in SOURCES.items():
            with open(os.path.join(work, name), "w", newline="") as source:
                source.write(end.join(lines) + end)
        for name, (argument, lines, end) in SOURCES.items():
            done = subprocess.run([pellux, "--gnu-errors", argument], cwd=work, capture_output=True,
                                  stdin=subprocess.DEVNULL, env=dict(os.environ, SOURCE_DATE_EPOCH="0"))
            reports = done.stderr.decode().splitlines()
            faulty = [number for number, line in enumerate(lines, 1) if "; bad" in line]
            if done.returncode != 1 or not reports:
                failures.append(f"{argument}: status {done.returncode}, reports {reports}")
                continue
            landed = []
            for report in reports:
                for editor, pattern in (("Vim", VIM), ("Emacs", EMACS)):
                    match = pattern.match(report)
                    if not match:
                        failures.append(f"{editor} does not read {report!r}")
                        continue
                    path = os.path.join(work, match["file"])
                    if not os.path.isfile(path):
                        failures.append(f"{editor}: {report!r} names no file")
                        continue
                    number = int(match["line"])
                    shown = editor_lines(path)
                    if not 1 <= number <= len(shown) or "; bad" not in shown[number - 1]:
                        failures.append(f"{editor}: {report!r} lands on {shown[number - 1] if 1 <= number <= len(shown) else 'nothing'!r}")
                    landed.append(number)
            if sorted(set(landed)) != faulty:
                failures.append(f"{argument}: the reports land on {sorted(set(landed))}, the faults are on {faulty}")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
