#pragma once
// The line being assembled: its text, its fields, the operand under
// evaluation and what the line yields for the listing and the HEX file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellux {

enum class OperandKind : int { None = 0, Register = 1, Byte = 2, Word = 3, String = 4 };

// A value that an operator or a number field can take.
constexpr bool isNumericKind(OperandKind kind) { return kind == OperandKind::Byte || kind == OperandKind::Word; }

enum class ListingMode : int { SourceOnly = 0, ValueLine = 1, AddressAndBytes = 2, AddressOnly = 3 };

// The operand under evaluation. Outlives the line: an empty or failed
// operand leaves the previous evaluation's operandValue, in either pass.
struct Operand {
    std::string_view operandText;
    float operandValue = 0.0f;
    OperandKind operandKind = OperandKind::None;
};

// The fields, the token and operandText are views of sourceLine (folded in
// place) or of texts that outlive their use; reading the next line empties
// them, since no step reads one before setting it on its own line.
struct CurrentLine {
    std::string sourceLine;
    int statementEnd = 0;
    std::string_view labelField;
    // The label of this line was stored by pass 1 (EQU then sets its value).
    bool labelStored = false;
    std::string_view mnemonicField;
    std::string_view operand1Field;
    std::string_view operand2Field;
    int operandListStart = 0;
    int scanStart = 1;
    int scanEnd = 1;
    std::string_view token;
    bool lineHasError = false;
    // An EJECT of pass 2: the listing starts a new page here.
    bool ejectsPage = false;
    ListingMode listingMode = ListingMode::SourceOnly;
    std::int32_t objectCount = 0;
    // The statement's bytes in order (index 0 is the first byte); no fixed
    // capacity, so a long DB or DW keeps every byte.
    std::vector<std::uint8_t> objectBytes;
    float value1 = 0.0f;
    // What a DS line reserves (its operand's value); 0 on an ORG line.
    // Read only on the lines that list an address alone.
    float reservedSize = 0.0f;
    Operand operand;

    // Empties what belongs to the last line; the operand's value stays.
    void startNewLine() {
        labelField = mnemonicField = operand1Field = operand2Field = {};
        token = operand.operandText = {};
        lineHasError = false;
        ejectsPage = false;
        objectCount = 0;
        objectBytes.clear();
        listingMode = ListingMode::SourceOnly;
        labelStored = false;
    }
};

}  // namespace pellux
