#pragma once
// The one record of a run. Every operation of the assembler reads and writes
// these fields; a caller puts its input into a field and reads the results
// right after the call. The groups follow the life of the data: settings,
// files, pass control, the current line, the two tables, the listing page and
// the HEX record under construction.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/platform.h"
#include "files/text_files.h"
#include "symbols/name_index.h"

namespace pellux {

enum class OperandKind : int { None = 0, Register = 1, Byte = 2, Word = 3, String = 4 };

enum class ListingMode : int { SourceOnly = 0, ValueLine = 1, AddressAndBytes = 2, AddressOnly = 3 };

enum class InstructionClass : int {
    MoveRegisters = 1,
    DestinationRegister = 2,
    RegisterPair = 3,
    NoRegister = 4,
    IndirectPair = 5,
    SourceRegister = 6,
    Restart = 7,
    StackPair = 8,
    Directive = 9,
};

enum class DirectiveCode : int { DB = 1, DW = 2, DS = 3, ORG = 4, END = 5, TITLE = 6, EJECT = 7, EQU = 8 };

struct Settings {
    int maxSymbols = 300;
    int lineWidth = 79;
    int pageLength = 58;
    int statusForeground = 14;
    int statusBackground = 0;
    int normalForeground = 7;
    int normalBackground = 1;
    std::string version = "2.0";
    std::string title;
    std::string subtitle = " ";
};

struct Files {
    // The source name as typed on the command line.
    std::string typedName;
    // Names as shown on the console and in the listing (upper case).
    std::string baseName;
    std::string sourceName;
    std::string listingName;
    std::string hexName;
    std::string crefName;
    // Names on the file system (case as typed, see file_names.h).
    std::string sourcePath;
    std::string listingPath;
    std::string hexPath;
    std::string crefPath;
    FileIdentity sourceIdentity;

    std::unique_ptr<SourceFile> sourceFile;
    std::unique_ptr<TextFile> listingFile;
    std::unique_ptr<TextFile> hexFile;
    std::unique_ptr<TextFile> crefFile;
    bool crefEnabled = false;
};

struct PassControl {
    int pass = 0;
    bool passDone = false;
    float locationCounter = 0.0f;
    std::int32_t lineNumber = 0;
    std::int32_t pass1LineCount = 0;
    std::int32_t errorCount = 0;
    std::uint16_t startAddress = 0;
    std::int32_t totalBytes = 0;
    // Lines read in this pass, EJECT and TITLE included: the physical line
    // that pass-1 label faults are matched to in pass 2.
    std::uint64_t physicalLine = 0;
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
    bool found = false;
    bool lineHasError = false;
    std::string errorMessage;
    ListingMode listingMode = ListingMode::SourceOnly;
    std::int32_t objectCount = 0;
    // The statement's bytes in order (index 0 is the first byte); no fixed
    // capacity, so a long DB or DW keeps every byte.
    std::vector<std::uint8_t> objectBytes;
    float value1 = 0.0f;
    std::string_view operandText;
    // Outlives the line: an empty or failed operand leaves the previous
    // evaluation's value here, in either pass.
    float operandValue = 0.0f;
    OperandKind operandKind = OperandKind::None;
    float numberValue = 0.0f;
    int symbolIndex = 0;
    int opcodeIndex = 0;
};

// A label fault found in pass 1, reported in pass 2 on the same physical line.
struct LabelFault {
    std::uint64_t physicalLine;
    std::string message;
};

struct SymbolTable {
    // Index 0 is never used; rows 1 to symbolCount are in use.
    std::vector<std::string> symbolNames;
    std::vector<float> symbolValues;
    int symbolCount = 0;
    int predefinedCount = 0;
    // First row of each name, so a lookup finds the earliest entry at once.
    NameIndex firstRowOfName;
    std::deque<LabelFault> labelFaults;
};

struct OpcodeTable {
    // Slots 1 to 89 in use (89 is the terminator); slot 0 is never used.
    std::array<std::string, 91> opcodeMnemonics{};
    std::array<int, 91> opcodeValues{};
    std::array<int, 91> opcodeLengths{};
    std::array<int, 91> opcodeClasses{};
    int opcodeCount = 0;
};

struct ListingPage {
    int lineOnPage = 58;
    bool firstPage = true;
    std::int32_t pageNumber = 1;
    // The line number field of the last statement line and its number:
    // the numbers grow one by one, so the next field is mostly this one
    // counted up. 16 bytes, so that it is copied in one step.
    std::int32_t shownLineNumber = -1;
    char lineNumberText[16] = {};
    std::size_t lineNumberLength = 0;
};

struct HexRecordState {
    // The record's text so far (":", count, address, type, data digits),
    // hexLength characters of it; 0 while no record is open.
    static constexpr std::size_t kMaxText = 9 + 2 * 16;
    char hexRecord[kMaxText] = {};
    std::size_t hexLength = 0;
    float recordAddress = 0.0f;
    int recordCount = 0;
    int recordSum = 0;
};

// Screen mode: the status row as last sent to the terminal, so that an
// update sends only the cells that changed (empty: nothing sent yet).
struct StatusRowShown {
    std::string text;
};

struct AssemblyState {
    explicit AssemblyState(Platform& platform) : platform(platform) {}

    Platform& platform;
    Settings settings;
    Files files;
    PassControl run;
    CurrentLine line;
    SymbolTable symbols;
    OpcodeTable opcodes;
    ListingPage page;
    HexRecordState record;
    StatusRowShown statusRow;

    Console& console() { return platform.console; }
};

}  // namespace pellux
