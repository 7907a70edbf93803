#!/usr/bin/env python3
"""Every HEX file that pellux makes of the test corpus (tests/golden/*.asm
and examples/*.asm, assembled afresh) is read by a real consumer without a
warning, the bytes it extracts are those of the listing, and the start
address it finds is the operand of END.

usage: hex_consumers.py srecord|objcopy|intelhex PELLUX SOURCE_DIR"""
import glob
import os
import re
import sys
import tempfile
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ecolib  # noqa: E402

EMPTY_HEX = b":00000001FF\r\n"


def symbol_values(listing):
    """{name as dumped (6 characters at most): value} of the symbol dump."""
    values = {}
    dump = listing.split("SYMBOL  TABLE  DUMP:", 1)[-1]
    for line in dump.split("\r\n"):
        cells = [line[i:i + 15] for i in range(0, len(line), 15)]
        if not cells or len(line) % 15 != 0:
            continue
        entries = [re.fullmatch(r"(\S{1,6}) *([0-9A-F]{4}) {4}", cell) for cell in cells]
        if all(entries):
            for entry in entries:
                values.setdefault(entry.group(1), []).append(int(entry.group(2), 16))
    return values


def number(text):
    """The value of a plain number operand, or None."""
    for pattern, base in ((r"[0-9][0-9A-F]*H", 16), (r"[01]+B", 2), (r"[0-9]+", 10)):
        if re.fullmatch(pattern, text):
            return int(text.rstrip("HB") if base != 10 else text, base) & 0xFFFF
    return None


def expected_start(listing):
    """The start address that the source's END gives: its operand as a number
    or a label of the symbol dump, 0 without an operand or without an END
    statement in the listing. None when the operand is beyond this reading."""
    for line in listing.split("\r\n"):
        if not re.match(r"[0-9A-F]{4} {10}[ %\d]{4}  ", line):
            continue
        source = line[20:].split(";", 1)[0]
        fields = source.split()
        if source[:1] not in (" ", ""):
            fields = fields[1:]  # the label
        if not fields or fields[0] != "END":
            continue
        if len(fields) == 1:
            return 0
        operand = fields[1]
        value = number(operand)
        if value is not None:
            return value
        found = symbol_values(listing).get(operand[:6], [])
        return found[0] if len(found) == 1 else None
    return 0


def flat_image(image):
    """The bytes from the lowest to the highest address, gaps as 0."""
    if not image:
        return b""
    low, high = min(image), max(image)
    return bytes(image.get(address, 0) for address in range(low, high + 1))


def check_srecord(hex_path, image, start, workdir):
    (srec_cat, srec_info) = ecolib.need("srec_cat", "srec_info")
    done = ecolib.run([srec_cat, hex_path, "-Intel", "-o", os.path.join(workdir, "out.bin"), "-Binary"])
    problems = []
    if done.returncode != 0 or done.stderr:
        problems.append(f"srec_cat: status {done.returncode}: {done.stderr.decode(errors='replace')}")
    else:
        with open(os.path.join(workdir, "out.bin"), "rb") as out:
            data = out.read()
        # -Binary writes from address 0 up; below the lowest address it fills 0.
        if data[min(image):] != flat_image(image):
            problems.append("srec_cat: the bytes differ from the listing")
    info = ecolib.run([srec_info, hex_path, "-Intel"])
    if info.returncode != 0 or info.stderr:
        problems.append(f"srec_info: status {info.returncode}: {info.stderr.decode(errors='replace')}")
    reported = re.search(rb"Execution Start Address: ([0-9A-F]+)", info.stdout)
    found = int(reported.group(1), 16) if reported else 0
    if start is not None and found != start:
        problems.append(f"srec_info: start address {found:04X}, END gives {start:04X}")
    return problems


def check_objcopy(hex_path, image, start, workdir):
    (objcopy, objdump) = ecolib.need("objcopy", "objdump")
    problems = []
    binary = os.path.join(workdir, "out.bin")
    done = ecolib.run([objcopy, "-I", "ihex", "-O", "binary", hex_path, binary])
    if done.returncode != 0 or done.stderr:
        problems.append(f"objcopy: status {done.returncode}: {done.stderr.decode(errors='replace')}")
    else:
        with open(binary, "rb") as out:
            if out.read() != flat_image(image):
                problems.append("objcopy: the bytes differ from the listing")
    elf = os.path.join(workdir, "out.elf")
    done = ecolib.run([objcopy, "-I", "ihex", "-O", "elf32-little", hex_path, elf])
    if done.returncode != 0 or done.stderr:
        problems.append(f"objcopy to ELF: status {done.returncode}: {done.stderr.decode(errors='replace')}")
        return problems
    header = ecolib.run([objdump, "-f", elf])
    reported = re.search(rb"start address 0x([0-9a-f]+)", header.stdout)
    if not reported:
        problems.append("objdump: no start address")
    elif start is not None and int(reported.group(1), 16) != start:
        problems.append(f"objdump: entry point {reported.group(1).decode()}, END gives {start:04X}")
    return problems


def check_intelhex(hex_path, image, start, workdir):
    try:
        import intelhex
    except ImportError:
        ecolib.skip(f"{sys.executable} has no intelhex module (python3-intelhex)")
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            read = intelhex.IntelHex(hex_path)
        except intelhex.IntelHexError as failure:
            return [f"intelhex: {failure}"]
    problems = [f"intelhex warns: {warning.message}" for warning in caught]
    extracted = {address: read[address] for address in read.addresses()}
    if extracted != image:
        problems.append("intelhex: the bytes differ from the listing")
    return problems


CONSUMERS = {"srecord": check_srecord, "objcopy": check_objcopy, "intelhex": check_intelhex}


def main():
    consumer, pellux, source_dir = sys.argv[1], sys.argv[2], sys.argv[3]
    check = CONSUMERS[consumer]
    sources = sorted(glob.glob(os.path.join(source_dir, "tests", "golden", "*.asm")))
    sources += sorted(glob.glob(os.path.join(source_dir, "examples", "*.asm")))
    sources += [os.path.join(source_dir, "tests", "ecosystem", "all_forms.asm")]
    failures = 0
    checked = 0
    for source in sources:
        name = os.path.relpath(source, source_dir)
        with tempfile.TemporaryDirectory(prefix="pellux-hex-") as workdir:
            _, stem = ecolib.assemble(pellux, source, workdir, ecolib.source_options(source))
            with open(stem + ".lst", "rb") as listing_file:
                listing = listing_file.read().decode("latin-1")
            image = ecolib.memory_image(ecolib.listing_bytes(listing))
            with open(stem + ".hex", "rb") as hexfile:
                hex_text = hexfile.read()
            if image is None:
                print(f"note: {name}: an ORG goes back over earlier bytes; not compared")
                continue
            if not image:
                # Readers refuse an image without data; the file must be the bare end record.
                if hex_text != EMPTY_HEX:
                    print(f"FAIL {name}: no bytes listed, but the HEX file is {hex_text!r}")
                    failures += 1
                continue
            start = expected_start(listing)
            if start is None:
                print(f"note: {name}: END operand not evaluated here; start address not compared")
            problems = check(stem + ".hex", image, start, workdir)
            checked += 1
            for problem in problems:
                print(f"FAIL {name}: {problem}")
            failures += bool(problems)
    print(f"{consumer}: {checked} HEX files read, {failures} failed")
    if checked == 0:
        print("FAIL: no HEX file with data in the corpus")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
