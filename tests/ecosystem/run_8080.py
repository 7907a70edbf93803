#!/usr/bin/env python3
"""The example programs run on a simulated 8080 (simh's altairz80 with its
88-2SIO console) and print what EXAMPLES/NAME.expected holds. Each program
is assembled, every contiguous HEX segment becomes a binary image (objcopy)
loaded at its address, and the run starts at the END address and must stop
at a HLT within the step bound.

With -x the programs are in the extended language, and the files they
include are looked for in EXAMPLES_DIR; without it, a program with a
NAME.options file beside it is assembled with those options.

usage: run_8080.py PELLUX EXAMPLES_DIR [-x]"""
import glob
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ecolib  # noqa: E402

STEP_BOUND = 20_000_000  # instructions; the examples need well under a million
WALL_CLOCK = 120  # seconds for one simulator run
BEGIN, END = "==pellux-run-begin==", "==pellux-run-end=="


def hex_segments(objdump, hex_path):
    """(section, address) of every contiguous run of the HEX file."""
    table = ecolib.run([objdump, "-h", "-I", "ihex", hex_path]).stdout.decode()
    return [(m.group(1), int(m.group(2), 16))
            for m in re.finditer(r"^\s*\d+\s+(\.sec\d+)\s+[0-9a-f]+\s+([0-9a-f]+)", table, re.M)]


def start_address(objdump, hex_path):
    header = ecolib.run([objdump, "-f", "-I", "ihex", hex_path]).stdout.decode()
    return int(re.search(r"start address 0x([0-9a-f]+)", header).group(1), 16)


def simulate(altairz80, stdbuf, script):
    """The console text of the run and the simulator's stop message."""
    try:
        done = subprocess.run([stdbuf, "-o0", altairz80, script], stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=WALL_CLOCK)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"the simulator ran longer than {WALL_CLOCK} s")
    text = done.stdout.decode("latin-1")
    if BEGIN + "\n" not in text or END not in text:
        raise AssertionError("the simulator did not run the script:\n" + text + done.stderr.decode("latin-1"))
    run = text.split(BEGIN + "\n", 1)[1].split(END, 1)[0]
    # The simulator ends the program's output with a new line and its stop message.
    output, _, stop = run.rstrip("\n").rpartition("\n")
    return output, stop


def run_example(tools, pellux, source, workdir, options):
    altairz80, stdbuf, objcopy, objdump = tools
    status, stem = ecolib.assemble(pellux, source, workdir, options)
    if status != 0:
        return [f"assembled with errors (status {status})"]
    hex_path = stem + ".hex"
    lines = ["set cpu 8080", "set cpu 64k", "set cpu noaltairrom", "set cpu itrap",
             "set cpu stoponhalt", "set sio tty"]
    for section, address in hex_segments(objdump, hex_path):
        image = f"{stem}{section}.bin"
        ecolib.run([objcopy, "-I", "ihex", "-O", "binary", "-j", section, hex_path, image]).check_returncode()
        lines.append(f"load {image} {address:X}")
    lines += [f"d pc {start_address(objdump, hex_path):X}", f"echo {BEGIN}",
              f"step {STEP_BOUND}", f"echo {END}", "exit"]
    script = os.path.join(workdir, "run.sim")
    with open(script, "w") as out:
        out.write("\n".join(lines) + "\n")

    output, stop = simulate(altairz80, stdbuf, script)
    problems = []
    if not stop.startswith("HALT instruction"):
        problems.append(f"the run did not end at a HLT: {stop!r}")
    if re.search(r"(?<!\r)\n", output):
        problems.append("a line of the output does not end with CR LF")
    with open(os.path.splitext(source)[0] + ".expected") as expected_file:
        expected = expected_file.read()
    if output.replace("\r\n", "\n") != expected:
        problems.append(f"the console showed\n{output!r}\ninstead of\n{expected!r}")
    return problems


def main():
    pellux, examples = sys.argv[1], sys.argv[2]
    extended = sys.argv[3:] == ["-x"]
    options = ["-x", "-I", examples] if extended else []
    wanted = 2 if extended else 3
    tools = ecolib.need("altairz80", "stdbuf", "objcopy", "objdump")
    expected = sorted(glob.glob(os.path.join(examples, "*.expected")))
    if len(expected) < wanted:
        print(f"FAIL: {len(expected)} examples with an expected output, {wanted} or more wanted")
        return 1
    failures = 0
    for path in expected:
        source = os.path.splitext(path)[0] + ".asm"
        with tempfile.TemporaryDirectory(prefix="pellux-8080-") as workdir:
            problems = run_example(tools, pellux, source, workdir, options or ecolib.source_options(source))
        name = os.path.basename(source)
        for problem in problems:
            print(f"FAIL {name}: {problem}")
        if not problems:
            print(f"ok {name}")
        failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
