/*
 * Words the reference texts for instructions and directives. operandForms and byteForms both
 * choose by instruction class and then by length, so a new class needs a case in each. The facts
 * and directive lookups compare names exactly and report an unknown one as null or an empty view.
 */
#include "lsp/mnemonic_facts.h"

#include "output/text_forms.h"

namespace pellux::lsp {

namespace {

// A byte as the dialect writes it: 40H, 0C3H.
std::string hexByte(int value) {
    // A leading letter gets a zero in front, so that the number cannot be read as a name.
    std::string digits = hex2(static_cast<unsigned>(value));
    if (digits[0] > '9') digits.insert(0, "0");
    return digits + "H";
}

}  // namespace

const MnemonicFacts* findMnemonicFacts(std::string_view mnemonic) {
    for (const MnemonicFacts& facts : kMnemonicFacts)
        if (facts.mnemonic == mnemonic) return &facts;
    return nullptr;
}

// Within a class the length tells whether data follows the opcode byte: a DestinationRegister
// entry of two bytes takes "r,data8", one of a single byte just "r".
std::string operandForms(const Opcode& opcode) {
    std::string name(opcode.mnemonic);
    switch (opcode.instructionClass) {
    case InstructionClass::MoveRegisters: return name + " r,r";
    case InstructionClass::DestinationRegister: return name + (opcode.length == 2 ? " r,data8" : " r");
    case InstructionClass::RegisterPair: return name + (opcode.length == 3 ? " rp,data16" : " rp");
    case InstructionClass::IndirectPair: return name + " B|D";
    case InstructionClass::SourceRegister: return name + " r";
    case InstructionClass::Restart: return name + " n (0 to 7)";
    case InstructionClass::StackPair: return name + " B|D|H|PSW";
    case InstructionClass::Directive: return name;
    case InstructionClass::NoRegister: break;
    }
    // Reached by NoRegister alone. The second byte of IN and OUT is a port number, so they are
    // worded apart from the other two-byte instructions.
    if (opcode.length == 2) return name + (name == "IN" || name == "OUT" ? " port" : " data8");
    if (opcode.length == 3) return name + " address";
    return name;
}

// Shows how the opcode byte is put together from its base and the register numbers. With base 40H,
// destination 1 and source 0 the byte is 40H + 8*1 + 0 = 48H.
std::string byteForms(const Opcode& opcode) {
    std::string base = hexByte(opcode.base);
    switch (opcode.instructionClass) {
    case InstructionClass::MoveRegisters: return base + " + 8*dst + src";
    case InstructionClass::DestinationRegister: return base + " + 8*r" + (opcode.length == 2 ? ", data" : "");
    case InstructionClass::RegisterPair: return base + " + 16*rp" + (opcode.length == 3 ? ", data low, data high" : "");
    case InstructionClass::IndirectPair:
    // The pair number sits in bits 4 and 5: base 0C5H with pair 3 gives 0C5H + 30H = 0F5H.
    case InstructionClass::StackPair: return base + " + 16*rp";
    case InstructionClass::SourceRegister: return base + " + r";
    // The restart number fills bits 3 to 5, so base 0C7H with n = 7 gives 0FFH.
    case InstructionClass::Restart: return base + " + 8*n";
    case InstructionClass::Directive: return {};
    case InstructionClass::NoRegister: break;
    }
    if (opcode.length == 2)
        return base + ", " + (opcode.mnemonic == "IN" || opcode.mnemonic == "OUT" ? "port" : "data");
    // Addresses are stored low byte first, as are the two data bytes of a register pair
    // instruction.
    if (opcode.length == 3) return base + ", address low, address high";
    return base;
}

// The views refer to string literals and stay valid after the call. Names must be in upper case,
// as the tokens deliver them.
std::string_view directiveSummary(std::string_view directive) {
    if (directive == "DB") return "DB: bytes, texts in quotes kept in their case";
    if (directive == "DW") return "DW: words, low byte first";
    if (directive == "DS") return "DS: reserves bytes, writes none";
    if (directive == "ORG") return "ORG: sets the location counter";
    if (directive == "END") return "END [start]: ends the source, the start address goes to the HEX file";
    if (directive == "EQU") return "label EQU value: the value is fixed in pass 1";
    if (directive == "TITLE") return "TITLE text: the subtitle of the listing pages";
    if (directive == "EJECT") return "EJECT: the listing starts a new page";
    if (directive == "MACRO") return "name MACRO p1,p2,...: the lines up to ENDM, assembled where name is called";
    if (directive == "ENDM") return "ENDM: ends a MACRO, REPT, IRP or IRPC body";
    if (directive == "REPT") return "REPT n: the lines up to ENDM, n times";
    if (directive == "IRP") return "IRP p,<a,b,...>: the lines up to ENDM, once for each item as p";
    if (directive == "IRPC") return "IRPC p,text: the lines up to ENDM, once for each character as p";
    if (directive == "LOCAL") return "LOCAL n1,n2,...: names of their own (??0001 on) in each expansion";
    if (directive == "EXITM") return "EXITM: ends the expansion it is in";
    // hoverAt takes the empty view as nothing to say and shows the line's statement instead.
    return {};
}

}  // namespace pellux::lsp
