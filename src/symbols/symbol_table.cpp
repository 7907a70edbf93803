/*
 * Keeps registers and user labels as rows of parallel name and value arrays, counted from 1 so
 * that row 0 can mean "not found". loadRegisterSymbols must run first: it sizes the arrays and
 * puts the registers ahead of every label. defineLabel then appends labels and queues its faults
 * by line, and checkLabelPhase later reports them and compares each label with its address.
 * findSymbol tries the registers before the name index.
 */
#include "symbols/symbol_table.h"

#include <utility>

namespace pellux {

namespace {

struct Register {
    const char* name;
    float value;
};
// The order is tied to registerRow: the entry at index i lands in row i + 1, so SP at index 8 must
// be row 9 there.
constexpr Register kRegisters[] = {{"A", 7}, {"B", 0}, {"C", 1}, {"D", 2},  {"E", 3},
                                   {"H", 4}, {"L", 5}, {"M", 6}, {"SP", 3}, {"PSW", 3}};

// The row of a register name: the first row of that name, whatever labels
// of the same name come later.
int registerRow(std::string_view name) {
    if (name.size() == 1) {
        switch (name[0]) {
        case 'A': return 1;
        case 'B': return 2;
        case 'C': return 3;
        case 'D': return 4;
        case 'E': return 5;
        case 'H': return 6;
        case 'L': return 7;
        case 'M': return 8;
        default: return 0;
        }
    }
    if (name == "SP") return 9;
    if (name == "PSW") return 10;
    return 0;
}

// At most ten errors are reported before pass 2 stops, and a line carries at
// most two label faults, so keeping the first few faults of pass 1 is enough
// and memory stays bounded on sources with a fault on every line.
constexpr std::size_t kKeptLabelFaults = 16;

void noteLabelFault(SymbolTable& table, std::uint64_t physicalLine, std::string message) {
    if (table.labelFaults.size() >= kKeptLabelFaults) return;
    table.labelFaults.push_back({physicalLine, std::move(message)});
}

// Needs symbolCount below maxSymbols on entry. The name is stored before the index is told,
// because the index reads it back from symbolNames.
void addEntry(SymbolTable& table, std::string_view name, float value) {
    ++table.symbolCount;
    table.symbolNames[static_cast<std::size_t>(table.symbolCount)] = name;
    table.symbolValues[static_cast<std::size_t>(table.symbolCount)] = value;
    table.firstRowOfName.add(table.symbolCount, table.symbolNames);
}

}  // namespace

void loadRegisterSymbols(SymbolTable& table, int maxSymbols) {
    // One extra row, as row 0 stays unused: maxSymbols 100 gives 101 rows. The registers need
    // maxSymbols to be at least 10.
    const std::size_t rows = static_cast<std::size_t>(maxSymbols) + 1;
    table.maxSymbols = maxSymbols;
    table.symbolNames.assign(rows, std::string());
    table.symbolValues.assign(rows, 0.0f);
    table.firstRowOfName.reset(rows);
    table.labelFaults.clear();
    table.symbolCount = 0;
    for (const Register& reg : kRegisters) addEntry(table, reg.name, reg.value);
    table.predefinedCount = table.symbolCount;
}

SymbolLookup findSymbol(const SymbolTable& table, std::string_view name, CrossReferenceRecorder* uses) {
    // No cross-reference record for a register.
    if (const int row = registerRow(name); row != 0 && row <= table.predefinedCount) return {true, row};
    const int row = table.firstRowOfName.find(name, table.symbolNames);
    if (row == 0 || row > table.symbolCount) return {};
    if (uses && row > table.predefinedCount) uses->labelUsed(name);
    return {true, row};
}

// labelField must not be empty, since its first character is read unchecked.
void defineLabel(SymbolTable& table, CurrentLine& line, LabelPlace place, CrossReferenceRecorder* definitions) {
    const char first = line.labelField[0];
    if (first == '-' || first == '+' || (first >= '0' && first <= '9')) {
        noteLabelFault(table, place.physicalLine, "Illegal Label: " + std::string(line.labelField));
        line.labelField = {};
        return;
    }
    // Looked up without a recorder, so a definition is not noted as a use. A duplicate still gets
    // its own row, but lookups keep giving the first one.
    if (findSymbol(table, line.labelField).symbolFound)
        noteLabelFault(table, place.physicalLine, "Duplicate definition of " + std::string(line.labelField) + " ");
    if (table.symbolCount >= table.maxSymbols) {
        noteLabelFault(table, place.physicalLine, "Too many user labels");
        return;
    }
    addEntry(table, line.labelField, place.locationCounter);
    line.labelStored = true;
    if (definitions) definitions->labelDefined(line.labelField);
}

void checkLabelPhase(SymbolTable& table, const CurrentLine& line, LabelPlace place, FaultReporter& faults) {
    // Faults leave the queue in line order, so calls must come with rising line numbers; those of
    // lines already passed are dropped.
    while (!table.labelFaults.empty() && table.labelFaults.front().physicalLine <= place.physicalLine) {
        LabelFault fault = std::move(table.labelFaults.front());
        table.labelFaults.pop_front();
        if (fault.physicalLine != place.physicalLine) continue;
        faults.reportErrorIn(line.labelField, fault.message);
    }
    if (line.mnemonicField == "EQU") return;
    // Scans every row, not just the indexed first one: a label defined at 100 and again at 200 is
    // reported on both lines.
    for (int i = table.predefinedCount + 1; i <= table.symbolCount; ++i) {
        const std::size_t row = static_cast<std::size_t>(i);
        if (table.symbolNames[row] == line.labelField && table.symbolValues[row] != place.locationCounter) {
            faults.reportErrorIn(line.labelField, "Phase error of label in 2nd pass");
            return;
        }
    }
}

// Overwrites whichever row was added last, so it must follow a defineLabel that stored its label;
// otherwise an earlier symbol changes.
void setNewestSymbolValue(SymbolTable& table, float value) {
    table.symbolValues[static_cast<std::size_t>(table.symbolCount)] = value;
}

}  // namespace pellux
