#pragma once
// The symbol file (NAME.SYM): one line per label, "NAME EQU 0F800H", for
// debuggers and emulators, and for the source of another program.
#include "files/text_files.h"
#include "symbols/symbol_table.h"

namespace pellux {

enum class SymbolOrder { ByName, ByAddress };

struct SymbolFileForm {
    SymbolOrder order = SymbolOrder::ByName;
    // "NAME: EQU 0F800H", as some emulators read it.
    bool colons = false;
    bool operator==(const SymbolFileForm&) const = default;
};

// A name that a label of the extended language may be: a letter, ?, @ or _
// first, then letters, digits, ?, @, _ and $; not a register's name.
bool readableSymbolName(std::string_view name);
// The labels of the table (the registers left out), every one in full; a
// name that readableSymbolName refuses goes out as a comment, "; NAME EQU".
void writeSymbolFile(TextFile& file, const SymbolTable& table, SymbolFileForm form);

}  // namespace pellux
