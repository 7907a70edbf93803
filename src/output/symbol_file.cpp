/*
 * Writes the symbol table as EQU lines by sorting a list of row numbers, so the table itself is
 * never reordered. The sort key is the name or the 16-bit value, with the name breaking ties
 * between equal values. The name check drops no row: it only decides whether the line starts with
 * "; ".
 */
#include "output/symbol_file.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/numeric.h"
#include "output/text_forms.h"

namespace pellux {

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool readableSymbolName(std::string_view name) {
    if (name.empty()) return false;
    // Whole names are compared, in upper case only: "SP" is refused, "SP1" passes.
    for (const std::string_view reg : {"A", "B", "C", "D", "E", "H", "L", "M", "SP", "PSW"})
        if (name == reg) return false;
    const char first = name[0];
    if (!isLetter(first) && first != '?' && first != '@' && first != '_') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return isLetter(c) || isDigit(c) || c == '?' || c == '@' || c == '_' || c == '$';
    });
}

void writeSymbolFile(TextFile& file, const SymbolTable& table, SymbolFileForm form) {
    std::vector<int> rows;
    // Rows count from 1 and symbolCount is itself a valid row, hence <=; with no rows behind
    // predefinedCount nothing is written.
    for (int row = table.predefinedCount + 1; row <= table.symbolCount; ++row) rows.push_back(row);
    const auto name = [&table](int row) -> const std::string& {
        return table.symbolNames[static_cast<std::size_t>(row)];
    };
    // Sorting and printing share this low word, so lines ordered by address also ascend as
    // printed.
    const auto value = [&table](int row) { return lowWord(table.symbolValues[static_cast<std::size_t>(row)]); };
    // A name defined twice keeps its rows in the order of definition.
    if (form.order == SymbolOrder::ByName)
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return name(a) < name(b); });
    else
        std::stable_sort(rows.begin(), rows.end(),
                         [&](int a, int b) { return value(a) != value(b) ? value(a) < value(b) : name(a) < name(b); });
    const std::string_view equ = form.colons ? ": EQU " : " EQU ";
    for (const int row : rows) {
        if (!readableSymbolName(name(row))) file.writeText("; ");
        file.writeText(name(row));
        file.writeText(equ);
        file.writeText(hexConstant(value(row)));
        file.writeLineEnd();
    }
}

}  // namespace pellux
