#!/usr/bin/env python3
"""Round trip through a disassembler: all_forms.asm holds every 8080
instruction form; its object code, disassembled by z80dasm, must give back
each instruction with its operands, in Zilog notation and in source order.

usage: roundtrip.py PELLUX ALL_FORMS.ASM"""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ecolib  # noqa: E402

REGISTER = {"B": "b", "C": "c", "D": "d", "E": "e", "H": "h", "L": "l", "M": "(hl)", "A": "a"}
PAIR = {"B": "bc", "D": "de", "H": "hl", "SP": "sp", "PSW": "af"}
CONDITION = {"NZ": "nz", "Z": "z", "NC": "nc", "C": "c", "PO": "po", "PE": "pe", "P": "p", "M": "m"}
PLAIN = {"RLC": "rlca", "RRC": "rrca", "RAL": "rla", "RAR": "rra", "DAA": "daa", "CMA": "cpl",
         "STC": "scf", "CMC": "ccf", "HLT": "halt", "NOP": "nop", "EI": "ei", "DI": "di",
         "XCHG": "ex de,hl", "XTHL": "ex (sp),hl", "SPHL": "ld sp,hl", "PCHL": "jp (hl)", "RET": "ret"}
WITH_REGISTER = {"ADD": "add a,", "ADC": "adc a,", "SUB": "sub ", "SBB": "sbc a,", "ANA": "and ",
                 "XRA": "xor ", "ORA": "or ", "CMP": "cp ", "INR": "inc ", "DCR": "dec "}
WITH_BYTE = {"ADI": "add a,", "ACI": "adc a,", "SUI": "sub ", "SBI": "sbc a,", "ANI": "and ",
             "XRI": "xor ", "ORI": "or ", "CPI": "cp "}
WITH_PAIR = {"DAD": "add hl,", "INX": "inc ", "DCX": "dec ", "PUSH": "push ", "POP": "pop "}


def value(operand):
    """A number or character constant of the source, as z80dasm writes it."""
    if re.fullmatch(r"'.'", operand):
        number = ord(operand[1])
    elif operand.endswith("H"):
        number = int(operand[:-1], 16)
    elif re.fullmatch(r"[01]+B", operand):
        number = int(operand[:-1], 2)
    else:
        number = int(operand)
    return f"#{number}"


def zilog(mnemonic, operands):
    """The Zilog text of one 8080 statement, numbers as #decimal."""
    first = operands[0] if operands else None
    if mnemonic in PLAIN:
        return PLAIN[mnemonic]
    if mnemonic == "MOV":
        return f"ld {REGISTER[first]},{REGISTER[operands[1]]}"
    if mnemonic == "MVI":
        return f"ld {REGISTER[first]},{value(operands[1])}"
    if mnemonic in WITH_REGISTER:
        return WITH_REGISTER[mnemonic] + REGISTER[first]
    if mnemonic in WITH_BYTE:
        return WITH_BYTE[mnemonic] + value(first)
    if mnemonic == "LXI":
        return f"ld {PAIR[first]},{value(operands[1])}"
    if mnemonic in WITH_PAIR:
        return WITH_PAIR[mnemonic] + PAIR[first]
    if mnemonic in ("LDAX", "STAX"):
        memory = f"({PAIR[first]})"
        return f"ld a,{memory}" if mnemonic == "LDAX" else f"ld {memory},a"
    direct = {"LDA": "ld a,({})", "STA": "ld ({}),a", "LHLD": "ld hl,({})", "SHLD": "ld ({}),hl",
              "JMP": "jp {}", "CALL": "call {}", "IN": "in a,({})", "OUT": "out ({}),a"}
    if mnemonic in direct:
        return direct[mnemonic].format(value(first))
    if mnemonic == "RST":
        return f"rst #{int(first) * 8}"
    for prefix, zilog_name in (("J", "jp"), ("C", "call")):
        if mnemonic[:1] == prefix and mnemonic[1:] in CONDITION:
            return f"{zilog_name} {CONDITION[mnemonic[1:]]},{value(first)}"
    if mnemonic[:1] == "R" and mnemonic[1:] in CONDITION:
        return f"ret {CONDITION[mnemonic[1:]]}"
    raise ValueError(f"no Zilog form for {mnemonic}")


def normalised(disassembly_line):
    """A z80dasm line with its numbers (01234h, 010h, 8) as #decimal."""
    text = " ".join(disassembly_line.split())
    return re.sub(r"\b([0-9][0-9a-f]*)(h?)\b",
                  lambda m: f"#{int(m.group(1), 16 if m.group(2) else 10)}", text)


def expected_forms(source_path):
    """(source line number, Zilog text) of every instruction of the source."""
    forms = []
    with open(source_path) as source:
        for number, line in enumerate(source, 1):
            statement = line.split(";", 1)[0]
            fields = statement.replace(",", " ").split()
            if not statement[:1].isspace() or not fields or fields[0] in ("ORG", "END"):
                continue
            forms.append((number, zilog(fields[0], fields[1:])))
    return forms


def main():
    pellux, source = sys.argv[1], sys.argv[2]
    (z80dasm, objcopy) = ecolib.need("z80dasm", "objcopy")
    forms = expected_forms(source)
    with tempfile.TemporaryDirectory(prefix="pellux-dasm-") as workdir:
        status, stem = ecolib.assemble(pellux, source, workdir)
        if status != 0:
            print(f"FAIL: {source} assembled with errors")
            return 1
        ecolib.run([objcopy, "-I", "ihex", "-O", "binary", stem + ".hex", stem + ".bin"]).check_returncode()
        done = ecolib.run([z80dasm, "-g", "0", stem + ".bin"])
    lines = [normalised(line) for line in done.stdout.decode().splitlines()
             if line.startswith("\t") and not line.startswith("\torg")]
    failures = 0
    for (number, expected), found in zip(forms, lines):
        if expected != found:
            print(f"FAIL line {number}: expected {expected!r}, disassembled {found!r}")
            failures += 1
    if len(lines) != len(forms):
        print(f"FAIL: {len(forms)} instructions in the source, {len(lines)} disassembled")
        failures += 1
    print(f"{len(forms)} instruction forms, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
