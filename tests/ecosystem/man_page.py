#!/usr/bin/env python3
"""The man page renders without a warning (groff -ww, mandoc -Tlint and
man -l when they are installed), names every option that --help lists, and
explains every error message that the golden listings show.

usage: man_page.py PELLUX SOURCE_DIR"""
import glob
import os
import re
import shutil
import sys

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


def main():
    pellux, source_dir = sys.argv[1], sys.argv[2]
    page = os.path.join(source_dir, "man", "pellux.1")
    problems = lint(page)
    text = rendered(page)

    help_text = ecolib.run([pellux, "--help"]).stdout.decode()
    for option in sorted(set(re.findall(r"(?<![\w-])(--?[a-z][\w-]*)", help_text))):
        if not re.search(rf"(?<![\w-]){re.escape(option)}(?![\w-])", text):
            problems.append(f"--help lists {option}, the man page does not")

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
