#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/current_line.h"
#include "core/fault_reporter.h"
#include "symbols/cross_reference_recorder.h"
#include "symbols/name_index.h"

namespace pellux {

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
    int maxSymbols = 0;
    // First row of each name, so a lookup finds the earliest entry at once.
    NameIndex firstRowOfName;
    std::deque<LabelFault> labelFaults;
};

struct SymbolLookup {
    bool symbolFound = false;
    int symbolIndex = 0;
};

// Where a label is defined: the location counter and the physical line.
struct LabelPlace {
    float locationCounter = 0.0f;
    std::uint64_t physicalLine = 0;
};

// Empties the table (room for maxSymbols rows) and fills rows 1 to 10:
// A B C D E H L M SP PSW with their register codes.
void loadRegisterSymbols(SymbolTable& table, int maxSymbols);
// Looks a name up; the first entry of a name wins. A use of a label (not a
// register) goes to uses when one is given.
SymbolLookup findSymbol(const SymbolTable& table, std::string_view name, CrossReferenceRecorder* uses = nullptr);
// Pass 1: stores the line's labelField at the place, noting its faults for
// pass 2. An illegal label is taken off the line; labelStored tells whether
// a row was added. The definition goes to definitions when one is given.
void defineLabel(SymbolTable& table, CurrentLine& line, LabelPlace place,
                 CrossReferenceRecorder* definitions = nullptr);
// Pass 2: reports the faults noted for this physical line and checks that
// the label stands where pass 1 put it.
void checkLabelPhase(SymbolTable& table, const CurrentLine& line, LabelPlace place, FaultReporter& faults);
void setNewestSymbolValue(SymbolTable& table, float value);

}  // namespace pellux
