"""Helpers of the ecosystem tests: running pellux, reading its listing,
asking the installed tools. A script that lacks a tool exits with SKIP
(fails where PELLUX_REQUIRE_ALL is set)."""
import os
import re
import shutil
import subprocess
import sys

SKIP = 77  # SKIP_RETURN_CODE of the CTest tests


def skip(why):
    """Skips the test, or fails it where every test must run
    (PELLUX_REQUIRE_ALL, set by tools/test-all)."""
    if os.environ.get("PELLUX_REQUIRE_ALL"):
        print(f"FAIL: {why} (PELLUX_REQUIRE_ALL is set)")
        sys.exit(1)
    print(f"SKIP: {why}")
    sys.exit(SKIP)


def need(*tools):
    """The paths of the tools, skipping the test when one is not installed."""
    paths = [shutil.which(tool) for tool in tools]
    missing = [tool for tool, path in zip(tools, paths) if path is None]
    if missing:
        skip("not installed: " + ", ".join(missing))
    return paths


def run(command, timeout=60, **kwargs):
    return subprocess.run(command, capture_output=True, timeout=timeout, **kwargs)


def source_options(source):
    """The options a source in the extended language is assembled with:
    the words of the NAME.options beside it that holds -x, and then -I its
    folder, where a copy assembled elsewhere finds the files it includes.
    None for a classic source (the options of a classic golden run ask for
    outputs these checks do not read)."""
    path = os.path.splitext(source)[0] + ".options"
    if not os.path.exists(path):
        return []
    with open(path) as text:
        words = text.read().split()
    if "-x" not in words:
        return []
    return words + ["-I", os.path.dirname(os.path.abspath(source))]


def assemble(pellux, source, workdir, options=()):
    """Copies SOURCE into WORKDIR and assembles it there in batch mode, with
    OPTIONS before the name. Returns (exit status, path of the copy without
    its extension)."""
    stem = os.path.join(workdir, os.path.splitext(os.path.basename(source))[0])
    shutil.copyfile(source, stem + ".asm")
    env = dict(os.environ, SOURCE_DATE_EPOCH="0")
    done = run([pellux, *options, stem], env=env, stdin=subprocess.DEVNULL)
    if done.returncode not in (0, 1) or not os.path.exists(stem + ".hex"):
        raise AssertionError(f"{source}: pellux ended with {done.returncode}: {done.stderr.decode(errors='replace')}")
    return done.returncode, stem


_STATEMENT = re.compile(r"([0-9A-F]{4}) ((?:[0-9A-F]{2} ){0,3}) *(?:%?\d+)[ +] ")
_CONTINUATION = re.compile(r" {5}((?:[0-9A-F]{2} )+)$")


def listing_bytes(text):
    """The object bytes that a listing shows, as (address, byte) pairs in
    listing order: statement lines carry the address in columns 1-4 and up
    to three bytes from column 6 (the line number after them has a + for a
    line of an included file), continuation lines more bytes from column
    6. The symbol table dump at the end is not read."""
    pairs = []
    address = None
    for line in text.split("\r\n"):
        line = line.rstrip("\f")
        if line.startswith("SYMBOL  TABLE  DUMP:"):
            break
        if len(line) >= 6 and line[5] == "=":
            address = None  # an EQU value, no address
            continue
        match = _STATEMENT.match(line)
        if match:
            address = int(match.group(1), 16)
            found = match.group(2).split()
        else:
            match = _CONTINUATION.match(line)
            if not match or address is None:
                continue
            found = match.group(1).split()
        for byte in found:
            pairs.append(((address & 0xFFFF), int(byte, 16)))
            address += 1
    return pairs


def memory_image(pairs):
    """{address: byte} of the listing, or None when an address repeats
    (an ORG went back)."""
    image = {}
    for address, byte in pairs:
        if address in image:
            return None
        image[address] = byte
    return image


def segments(image):
    """The contiguous runs of an image as (start, bytes)."""
    runs = []
    for address in sorted(image):
        if runs and runs[-1][0] + len(runs[-1][1]) == address:
            runs[-1][1].append(image[address])
        else:
            runs.append((address, bytearray([image[address]])))
    return runs

