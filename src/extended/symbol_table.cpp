/*
 * Keeps the assembler's symbols from pass to pass under their canonical names. Defining a name
 * checks it, then adds or updates its entry and marks it defined in this pass; a lookup reads that
 * mark to tell a value set above from one left by the pass before. Starting a pass clears the
 * marks alone, so old values stay for forward uses.
 */
#include "extended/symbol_table.h"

#include <algorithm>
#include <cstring>

#include "extended/words.h"

namespace pellux::extended {

std::size_t SymbolTable::Hash::operator()(std::string_view text) const {
    // Up to eight bytes are copied into a zeroed word, never reading past the text; the length
    // goes into its top bits.
    if (text.size() > 8) return std::hash<std::string_view>{}(text);
    std::uint64_t word = 0;
    std::memcpy(&word, text.data(), text.size());
    word = (word ^ std::uint64_t{text.size()} << 59) * 0x9E3779B97F4A7C15u;
    return static_cast<std::size_t>(word ^ (word >> 29));
}

DefineResult SymbolTable::define(std::string_view name, SymbolKind kind, std::uint16_t value, std::uint64_t line) {
    if (!isName(name)) return {DefineOutcome::NotAName};
    std::string canonical = canonicalName(name);
    if (registerValue(canonical)) return {DefineOutcome::RegisterName};
    if (isReservedWord(canonical)) return {DefineOutcome::ReservedWord};
    const auto [at, inserted] = symbols_.try_emplace(std::move(canonical));
    Symbol& symbol = at->second;
    if (inserted) {
        symbol = {std::string(name), kind, value, line, line, true};
        return {DefineOutcome::Defined, false, &symbol};
    }
    // The kind never changes after the first definition, so this conflict also holds across
    // passes.
    if (symbol.kind != kind) return {DefineOutcome::KindConflict, false, &symbol};
    if (symbol.definedThisPass && kind != SymbolKind::Set) return {DefineOutcome::AlreadyDefined, false, &symbol};
    const bool again = symbol.definedThisPass;
    // A SET name is never used above its SET, so only labels and EQU names
    // can move the layout of a later pass.
    const bool changed = kind != SymbolKind::Set && symbol.value != value;
    if (!again) symbol.firstDefinitionLine = line;
    symbol.value = value;
    symbol.definitionLine = line;
    symbol.definedThisPass = true;
    return {again ? DefineOutcome::Redefined : DefineOutcome::Defined, changed, &symbol};
}

const Symbol* SymbolTable::find(std::string_view name) const {
    if (!isName(name)) return nullptr;
    const auto at = symbols_.find(canonicalName(name));
    return at == symbols_.end() ? nullptr : &at->second;
}

NameValue SymbolTable::lookup(std::string_view canonical) const {
    const auto at = symbols_.find(canonical);
    // In the first pass an absent name may still be defined further down; later it cannot be
    // excused so.
    if (at == symbols_.end()) return pass_ == 1 ? NameValue{NameState::Forward, 0, true} : NameValue{};
    const Symbol& symbol = at->second;
    if (symbol.definedThisPass) return {NameState::Defined, symbol.value, false};
    // The kept value is the last SET of the pass before, so it is not handed out.
    if (symbol.kind == SymbolKind::Set) return {NameState::SetNotYetSet, 0, false};
    return {NameState::Forward, symbol.value, false};
}

void SymbolTable::beginPass() {
    ++pass_;
    for (auto& [name, symbol] : symbols_) symbol.definedThisPass = false;
}

std::vector<const Symbol*> SymbolTable::sortedByName() const {
    std::vector<std::pair<std::string_view, const Symbol*>> rows;
    rows.reserve(symbols_.size());
    for (const auto& [name, symbol] : symbols_) rows.emplace_back(name, &symbol);
    // Map keys are unique, so the pointers never decide the order.
    std::sort(rows.begin(), rows.end());
    std::vector<const Symbol*> sorted;
    sorted.reserve(rows.size());
    for (const auto& row : rows) sorted.push_back(row.second);
    return sorted;
}

}  // namespace pellux::extended
