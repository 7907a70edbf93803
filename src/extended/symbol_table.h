#pragma once
// The symbols of the extended language: labels, EQU and SET names in a hash
// map with no limit, each with its value and the line that defined it. A
// pass starts with beginPass: the values of the pass before stay for the
// uses above a definition, which the lookup reports as Forward.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "extended/expression.h"

namespace pellux::extended {

enum class SymbolKind { Label, Equ, Set };

struct Symbol {
    std::string name;  // as first written
    SymbolKind kind = SymbolKind::Label;
    std::uint16_t value = 0;
    std::uint64_t definitionLine = 0;  // of the newest definition (SET: the newest SET)
    std::uint64_t firstDefinitionLine = 0;
    bool definedThisPass = false;
};

enum class DefineOutcome {
    Defined,
    Redefined,       // a SET name set again
    AlreadyDefined,  // a label or EQU name defined twice in a pass
    KindConflict,    // SET on a label or EQU name, or the other way round
    RegisterName,
    ReservedWord,
    NotAName,
};

struct DefineResult {
    DefineOutcome outcome;
    // A label or EQU name given another value than the pass before gave it:
    // the layout has moved, another pass is needed.
    bool valueChanged = false;
    const Symbol* symbol = nullptr;  // the symbol defined, or the one in the way; none for a bad name
};

class SymbolTable final : public NameLookup {
public:
    DefineResult define(std::string_view name, SymbolKind kind, std::uint16_t value, std::uint64_t line);
    // By the name in any spelling ($ and case ignored); none for a text that is not a name.
    const Symbol* find(std::string_view name) const;
    // NameLookup: Defined above this point of the pass; Forward when only an
    // earlier pass defined it (or, in the first pass, when it is not known
    // yet); SetNotYetSet for a SET name an earlier pass set; else Undefined.
    NameValue lookup(std::string_view canonical) const override;
    // Starts the next pass (a new table is in the first): every symbol
    // counts as not defined yet, its value kept.
    void beginPass();
    std::size_t size() const { return symbols_.size(); }
    // For the symbol dump and the cross-reference: by canonical name.
    std::vector<const Symbol*> sortedByName() const;

private:
    struct Hash {
        using is_transparent = void;
        // Most names fit in eight bytes: those are mixed as one word.
        std::size_t operator()(std::string_view text) const;
    };
    std::unordered_map<std::string, Symbol, Hash, std::equal_to<>> symbols_;
    int pass_ = 1;
};

}  // namespace pellux::extended
