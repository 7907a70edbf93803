#include "symbols/symbol_table.h"

#include "output/cross_reference.h"
#include "output/diagnostics.h"

namespace pellux {

namespace {

struct Register {
    const char* name;
    float value;
};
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

void noteLabelFault(AssemblyState& state, std::string message) {
    SymbolTable& table = state.symbols;
    if (table.labelFaults.size() >= kKeptLabelFaults) return;
    table.labelFaults.push_back({state.run.physicalLine, std::move(message)});
}

void addEntry(SymbolTable& table, std::string_view name, float value) {
    ++table.symbolCount;
    table.symbolNames[static_cast<std::size_t>(table.symbolCount)] = name;
    table.symbolValues[static_cast<std::size_t>(table.symbolCount)] = value;
    table.firstRowOfName.add(table.symbolCount, table.symbolNames);
}

}  // namespace

void loadRegisterSymbols(AssemblyState& state) {
    SymbolTable& table = state.symbols;
    const std::size_t rows = static_cast<std::size_t>(state.settings.maxSymbols) + 1;
    table.symbolNames.assign(rows, std::string());
    table.symbolValues.assign(rows, 0.0f);
    table.firstRowOfName.reset(rows);
    table.symbolCount = 0;
    for (const Register& reg : kRegisters) addEntry(table, reg.name, reg.value);
    table.predefinedCount = table.symbolCount;
}

void findSymbol(AssemblyState& state) { findSymbolNamed(state, state.line.operandText); }

void findSymbolNamed(AssemblyState& state, std::string_view name) {
    SymbolTable& table = state.symbols;
    CurrentLine& line = state.line;
    if (const int row = registerRow(name); row != 0 && row <= table.predefinedCount) {
        line.symbolIndex = row;  // no cross-reference record for a register
        line.found = true;
        return;
    }
    line.found = false;
    const int row = table.firstRowOfName.find(name, table.symbolNames);
    if (row == 0 || row > table.symbolCount) return;
    line.symbolIndex = row;
    if (state.run.pass == 2 && line.symbolIndex > table.predefinedCount && state.files.crefEnabled)
        writeOccurrenceRecord(state, name);
    line.found = true;
}

void defineLabel(AssemblyState& state) {
    SymbolTable& table = state.symbols;
    CurrentLine& line = state.line;
    const char first = line.labelField[0];
    if (first == '-' || first == '+' || (first >= '0' && first <= '9')) {
        noteLabelFault(state, "Illegal Label: " + std::string(line.labelField));
        line.labelField = {};
        return;
    }
    line.operandText = line.labelField;
    findSymbol(state);
    if (line.found) noteLabelFault(state, "Duplicate definition of " + std::string(line.labelField) + " ");
    if (table.symbolCount >= state.settings.maxSymbols) {
        noteLabelFault(state, "Too many user labels");
        return;
    }
    addEntry(table, line.labelField, state.run.locationCounter);
    line.labelStored = true;
    if (state.files.crefEnabled) writeLabelRecord(state);
}

void checkLabelPhase(AssemblyState& state) {
    SymbolTable& table = state.symbols;
    CurrentLine& line = state.line;
    while (!table.labelFaults.empty() && table.labelFaults.front().physicalLine <= state.run.physicalLine) {
        LabelFault fault = std::move(table.labelFaults.front());
        table.labelFaults.pop_front();
        if (fault.physicalLine != state.run.physicalLine) continue;
        line.errorMessage = std::move(fault.message);
        reportError(state);
    }
    if (line.mnemonicField == "EQU") return;
    for (int i = table.predefinedCount + 1; i <= table.symbolCount; ++i) {
        const std::size_t row = static_cast<std::size_t>(i);
        if (table.symbolNames[row] == line.labelField && table.symbolValues[row] != state.run.locationCounter) {
            line.errorMessage = "Phase error of label in 2nd pass";
            reportError(state);
            return;
        }
    }
}

void setNewestSymbolValue(AssemblyState& state, float value) {
    state.symbols.symbolValues[static_cast<std::size_t>(state.symbols.symbolCount)] = value;
}

}  // namespace pellux
