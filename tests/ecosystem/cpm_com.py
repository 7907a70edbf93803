#!/usr/bin/env python3
"""A CP/M program straight from pellux --com runs on a simulated 8080
(simh's altairz80): it prints a text through BDOS function 9 and returns
to CP/M. No CP/M disk is at hand, so the run has a stand-in: the .COM
loaded at 0100H, at 0005H a BDOS that writes the text up to its '$' to the
88-2SIO data port and returns, and at 0000H (where CP/M's warm start is) a
HLT that the program's return reaches.

usage: cpm_com.py PELLUX"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ecolib  # noqa: E402
from run_8080 import BEGIN, END, simulate  # noqa: E402

TEXT = "Hello from a CP/M program!"
PROGRAM = f"""; Prints a text through the BDOS and returns to CP/M.
BDOS    EQU     5
PRINT   EQU     9               ; BDOS: print the text at DE up to '$'
        ORG     100H
START:  MVI     C,PRINT
        LXI     D,GREET
        CALL    BDOS
        RET                     ; back to CP/M
GREET:  DB      '{TEXT}',0DH,0AH,'$'
        END     START
""".replace("\n", "\r\n")

# 0000H: HLT. 0005H: the BDOS stand-in, function 9 only.
STAND_IN = bytes([
    0x76, 0x00, 0x00, 0x00, 0x00,
    0x79,              # 0005 MOV A,C
    0xFE, 0x09,        # 0006 CPI 9
    0xC0,              # 0008 RNZ
    0x1A,              # 0009 LDAX D
    0xFE, 0x24,        # 000A CPI '$'
    0xC8,              # 000C RZ
    0xD3, 0x11,        # 000D OUT 11H (2SIO data)
    0x13,              # 000F INX D
    0xC3, 0x09, 0x00,  # 0010 JMP 0009H
])


def main():
    pellux = sys.argv[1]
    altairz80, stdbuf = ecolib.need("altairz80", "stdbuf")
    with tempfile.TemporaryDirectory(prefix="pellux-cpm-") as workdir:
        stem = os.path.join(workdir, "greet")
        with open(stem + ".asm", "w", newline="") as source:
            source.write(PROGRAM)
        done = ecolib.run([pellux, "--com", stem], env=dict(os.environ, SOURCE_DATE_EPOCH="0"),
                          stdin=subprocess.DEVNULL)
        if done.returncode != 0:
            print(f"FAIL: pellux --com ended with {done.returncode}: {done.stderr.decode(errors='replace')}")
            return 1
        # The simulator's load reads any file as raw bytes; a plain name keeps it so.
        image = stem + "-com.bin"
        shutil.copyfile(stem + ".com", image)
        stand_in = os.path.join(workdir, "bdos.bin")
        with open(stand_in, "wb") as out:
            out.write(STAND_IN)
        # The CCP's stack: a return address of 0000H (memory below the
        # boot ROM's page reads 0).
        lines = ["set cpu 8080", "set cpu 64k", "set cpu noaltairrom", "set cpu itrap",
                 "set cpu stoponhalt", "set sio tty", f"load {stand_in} 0", f"load {image} 100",
                 "d sp F000", "d pc 100", f"echo {BEGIN}", "step 100000", f"echo {END}", "exit"]
        script = os.path.join(workdir, "run.sim")
        with open(script, "w") as out:
            out.write("\n".join(lines) + "\n")
        output, stop = simulate(altairz80, stdbuf, script)
    problems = []
    if not stop.startswith("HALT instruction") or "PC: 0000" not in stop:
        problems.append(f"the program did not return to CP/M (0000H): {stop!r}")
    if output != TEXT + "\r\n":
        problems.append(f"the console showed {output!r} instead of {TEXT + chr(13) + chr(10)!r}")
    for problem in problems:
        print(f"FAIL: {problem}")
    if not problems:
        print("ok greet.com")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
