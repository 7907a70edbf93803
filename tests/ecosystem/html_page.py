#!/usr/bin/env python3
"""The HTML page of every example and golden source (assembled afresh with
--html) passes the html5 parser of html5lib without a single parse error,
holds no script and nothing from outside the file, every link leads to an
anchor of the page, and the labels link as the cross-reference file says:
each use (an O record) is a link in its line to the line that defines the
label, each definition (an L record) links to its symbol table entry, and
that entry lists the lines that use it.

usage: html_page.py PELLUX SOURCE_DIR"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ecolib  # noqa: E402

try:
    import html5lib
except ImportError:
    ecolib.skip("python3-html5lib is not installed")


def text_of(element):
    return "".join(element.itertext())


def check_page(path, problems):
    with open(path, "rb") as page:
        raw = page.read()
    parser = html5lib.HTMLParser(namespaceHTMLElements=False)
    document = parser.parse(raw)
    for position, error, details in parser.errors:
        problems.append(f"{path}: parse error {error} at {position} {details}")

    ids = [element.get("id") for element in document.iter() if element.get("id") is not None]
    for name in {name for name in ids if ids.count(name) > 1}:
        problems.append(f"{path}: id {name} is not unique")
    for element in document.iter():
        tag = element.tag if isinstance(element.tag, str) else ""
        if tag.endswith("script") or tag in ("iframe", "object", "embed", "img", "link", "base", "form"):
            problems.append(f"{path}: a <{tag}> element")
        for attribute in ("src", "action", "srcset"):
            if element.get(attribute) is not None:
                problems.append(f"{path}: <{tag} {attribute}=...>")
        for attribute, value in element.attrib.items():
            if attribute.startswith("on"):
                problems.append(f"{path}: an event handler {attribute}")
        href = element.get("href")
        if href is not None and (not href.startswith("#") or href[1:] not in ids):
            problems.append(f"{path}: the link {href} leads nowhere in the page")
    policies = [meta.get("content", "") for meta in document.iter("meta")
                if meta.get("http-equiv", "").lower() == "content-security-policy"]
    if not policies or "default-src 'none'" not in policies[0] or "script-src" in policies[0]:
        problems.append(f"{path}: no Content-Security-Policy that forbids scripts: {policies}")
    if re.search(rb"url\(|@import", raw):
        problems.append(f"{path}: the style reaches outside the file")
    if re.search(rb"[\x00-\x08\x0b\x0c\x0e-\x1f\x7f]", raw):
        problems.append(f"{path}: a control byte in the page")
    return document


def cross_reference(path):
    """[(kind, name, line)] of a .crf file."""
    records = []
    with open(path, "rb") as crf:
        for line in crf.read().decode("latin-1").split("\r\n"):
            if line:
                name, number = line[1:].rsplit(",", 1)
                records.append((line[0], name, int(number.strip().lstrip("%"))))
    return records


def check_labels(path, document, records, problems):
    lines = {element.get("id"): element for element in document.iter("span") if element.get("id")}
    rows = {element.get("id"): element for element in document.iter("tr") if element.get("id")}
    first_definition = {}
    for kind, name, line in records:
        if kind == "L":
            first_definition.setdefault(name, line)
    uses = {}
    for kind, name, line in records:
        if kind == "O":
            uses.setdefault((name, line), 0)
            uses[(name, line)] += 1

    # The uses: each O record is one link in its line, to the definition.
    links_by_line = {}
    for key, element in lines.items():
        for link in element.iter("a"):
            if link.get("class") != "d":
                links_by_line.setdefault(key, []).append((text_of(link), link.get("href")))
    expected_by_line = {}
    for (name, line), count in uses.items():
        for _ in range(count):
            expected_by_line.setdefault(f"L{line}", []).append((name, f"#L{first_definition[name]}"))
    for key in set(links_by_line) | set(expected_by_line):
        found, expected = sorted(links_by_line.get(key, [])), sorted(expected_by_line.get(key, []))
        if found != expected:
            problems.append(f"{path}: line {key}: links {found}, the cross-reference file says {expected}")

    # The definitions: a link to the symbol table, whose row lists the uses.
    for kind, name, line in records:
        if kind != "L":
            continue
        span = lines.get(f"L{line}")
        definitions = [link for link in span.iter("a") if link.get("class") == "d"] if span is not None else []
        if len(definitions) != 1 or text_of(definitions[0]) != name:
            problems.append(f"{path}: line {line} does not link its label {name} to the symbol table")
            continue
        row = rows.get(definitions[0].get("href", "#")[1:])
        if row is None or text_of(list(row)[0]) != name:
            problems.append(f"{path}: the label {name} of line {line} leads to no row of {name}")
            continue
        listed = [int(text_of(link)) for link in list(row)[3].iter("a")]
        wanted = sorted({use for (used, use) in uses if used == name}) if first_definition[name] == line else []
        if listed != wanted:
            problems.append(f"{path}: the row of {name} lists the lines {listed}, the uses are {wanted}")


def main():
    pellux, source_dir = sys.argv[1], sys.argv[2]
    sources = sorted(glob.glob(os.path.join(source_dir, "examples", "*.asm")) +
                     glob.glob(os.path.join(source_dir, "tests", "golden", "*.asm")))
    problems = []
    with tempfile.TemporaryDirectory() as work:
        for source in sources:
            stem = os.path.join(work, os.path.splitext(os.path.basename(source))[0])
            shutil.copyfile(source, stem + ".asm")
            done = ecolib.run([pellux, "--html", *ecolib.source_options(source), stem], stdin=subprocess.DEVNULL)
            if done.returncode not in (0, 1) or not os.path.exists(stem + ".html"):
                problems.append(f"{source}: pellux --html ended with {done.returncode}: {done.stderr!r}")
                continue
            document = check_page(stem + ".html", problems)
            if os.path.exists(stem + ".crf"):
                check_labels(stem + ".html", document, cross_reference(stem + ".crf"), problems)
    for problem in problems:
        print("FAIL:", problem)
    print(f"{len(sources)} pages checked")
    return 1 if problems or not sources else 0


if __name__ == "__main__":
    sys.exit(main())
