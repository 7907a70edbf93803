#!/usr/bin/env python3
"""The man page renders without a warning (groff -ww, mandoc -Tlint and
man -l when they are installed), names every option that --help lists,
explains every error message that the golden listings show, and says of
line ends what the reader does.

usage: man_page.py PELLUX SOURCE_DIR"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ecolib  # noqa: E402

PLACEHOLDERS = r"\b(label|term|mnemonic|text)\b"


def lint(page):
    problems = []
    (groff,) = ecolib.need("groff")
    done = ecolib.run([groff, "-ww", "-man", "-z", page])
    if done.returncode != 0 or done.stderr:
        problems.append("groff -ww: " + done.stderr.decode(errors="replace"))
    if shutil.which("mandoc"):
        done = ecolib.run(["mandoc", "-Tlint", "-Wwarning", page])
        if done.returncode != 0 or done.stdout or done.stderr:
            problems.append("mandoc -Tlint: " + (done.stdout + done.stderr).decode(errors="replace"))
    if shutil.which("man"):
        done = ecolib.run(["man", "--warnings", "-l", page], env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
        if done.returncode != 0 or done.stderr:
            problems.append("man -l: " + done.stderr.decode(errors="replace"))
    return problems


def rendered(page):
    """The page as plain text on lines too long to wrap or hyphenate."""
    done = ecolib.run(["groff", "-man", "-Tascii", "-P-cbou", "-rLL=300n", page])
    done.check_returncode()
    return done.stdout.decode("ascii", errors="replace")


def documented_messages(text):
    """Patterns of the message tags of the DIAGNOSTICS section."""
    section = text.split("\nDIAGNOSTICS\n", 1)[1].split("\nEXIT STATUS\n", 1)[0].splitlines()
    patterns = []
    for line, following in zip(section, section[1:] + [""]):
        if re.match(r" {7}\S", line) and re.match(r" {14}\S", following):
            pattern = re.sub(PLACEHOLDERS, ".+", re.escape(line.strip()))
            patterns.append(re.compile(pattern))
    return patterns


def listed_messages(source_dir):
    messages = set()
    for listing in glob.glob(os.path.join(source_dir, "tests", "golden", "*.lst")):
        with open(listing, "rb") as text:
            for match in re.finditer(rb"^\*\*\*\*(.*) in [ \d%-]+  below\.\r$", text.read(), re.M):
                messages.add(match.group(1).decode("latin-1").strip())
    return messages


LINE_ENDS = re.compile(r"Each of (?P<ends>[A-Za-z ,]+?) ends a line, so (?P<pair>[A-Z]+ [A-Z]+) ends a line and\s+then an\s+empty one\.")
BYTES = {"CR": "\r", "LF": "\n"}


def line_of_fault(pellux, source):
    """The line that --gnu-errors gives for the one faulty statement."""
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "ends.asm"), "w", newline="") as out:
            out.write(source)
        done = ecolib.run([pellux, "--gnu-errors", "ends"], cwd=work, stdin=subprocess.DEVNULL,
                          env=dict(os.environ, SOURCE_DATE_EPOCH="0"))
        match = re.match(r"ends\.asm:(\d+): error: Syntax Error: FOO", done.stderr.decode())
        return int(match.group(1)) if match else None


def check_line_ends(pellux, text):
    """The page's sentence on line ends, tried on the reader: each line end
    it names ends a line, and the pair it names ends two."""
    flat = re.sub(r"\s+", " ", text)
    match = LINE_ENDS.search(flat)
    if not match:
        return ["the page does not say which bytes end a line"]
    problems = []
    ends = [end.strip() for end in re.split(r",| and ", match["ends"]) if end.strip()]
    for end in ends:
        bytes_ = "".join(BYTES[name] for name in end.split())
        source = f"        NOP{bytes_}        FOO{bytes_}        END{bytes_}"
        if line_of_fault(pellux, source) != 2:
            problems.append(f"the page says {end} ends a line; the reader does not end one there")
    pair = "".join(BYTES[name] for name in match["pair"].split())
    if line_of_fault(pellux, f"        NOP{pair}        FOO{pair}        END{pair}") != 3:
        problems.append(f"the page says {match['pair']} ends a line and an empty one; the reader does not")
    if sorted(ends) != ["CR", "CR LF", "LF"]:
        problems.append(f"the page names the line ends {ends}")
    return problems


def main():
    pellux, source_dir = os.path.realpath(sys.argv[1]), sys.argv[2]
    page = os.path.join(source_dir, "man", "pellux.1")
    problems = lint(page)
    text = rendered(page)

    help_text = ecolib.run([pellux, "--help"]).stdout.decode()
    for option in sorted(set(re.findall(r"(?<![\w-])(--?[a-z][\w-]*)", help_text))):
        if not re.search(rf"(?<![\w-]){re.escape(option)}(?![\w-])", text):
            problems.append(f"--help lists {option}, the man page does not")

    problems += check_line_ends(pellux, text)

    patterns = documented_messages(text)
    messages = listed_messages(source_dir)
    for message in sorted(messages):
        if not any(pattern.fullmatch(message) for pattern in patterns):
            problems.append(f"the message {message!r} is not in DIAGNOSTICS")
    for problem in problems:
        print("FAIL:", problem)
    print(f"{len(patterns)} messages documented, {len(messages)} seen in the golden listings")
    return 1 if problems or not messages else 0


if __name__ == "__main__":
    sys.exit(main())
