/*
 * Keeps macro definitions by canonical name and turns the body of a macro, REPT, IRP or IRPC into
 * lines to assemble, one for each successful call of Expansion::next. That method walks the body
 * once per round: a round starts by binding the parameters to their values, and its lines then
 * pass through substituteLine with those bindings. A LOCAL line met on the way adds bindings for
 * the lines after it in the same round. The counter for local names belongs to the caller, so
 * several expansions can draw on one sequence.
 */
#include "extended/macros.h"

#include "extended/words.h"

namespace pellux::extended {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// name as written against a canonical one, without building its canonical form.
bool sameName(std::string_view name, std::string_view canonical) {
    // Walks both names together, passing over each $ in the written one: `lo$op` matches LOOP. The
    // final check turns down a name that is just the beginning of the canonical one.
    std::size_t at = 0;
    for (char c : name) {
        if (c == '$') continue;
        if (at == canonical.size() || upper(c) != canonical[at]) return false;
        ++at;
    }
    return at == canonical.size();
}

// The first match wins, so a parameter, bound at the start of the round, goes before a later LOCAL
// of the same name. The pointer is into bindings and holds only until they change.
const std::string* boundTo(std::string_view name, const std::vector<Binding>& bindings) {
    for (const Binding& binding : bindings)
        if (sameName(name, binding.first)) return &binding.second;
    return nullptr;
}

// A body line that is nothing but a ;; comment is not expanded at all.
bool onlyUnrepeatedComment(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && isBlank(line[at])) ++at;
    return line.substr(at).starts_with(";;");
}

// A cheap test that spares most lines a full split. It may also say yes to a word such as LOCALS
// or to a comment; declareLocals then looks at the actual keyword.
bool mentionsLocal(std::string_view line) {
    for (std::size_t at = line.find_first_of("lL"); at != kNone; at = line.find_first_of("lL", at + 1))
        if (at + 5 <= line.size() && sameName(line.substr(at, 5), "LOCAL")) return true;
    return false;
}

std::string localName(std::uint32_t number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return "??" + digits;
}

}  // namespace

void MacroTable::define(MacroDefinition definition) {
    std::string canonical = canonicalName(definition.name);
    // The key is copied here before the next line moves it away. A redefinition replaces the entry
    // in macros_, while this set just keeps the name.
    everDefined_.insert(canonical);
    macros_.insert_or_assign(std::move(canonical), std::move(definition));
}

const MacroDefinition* MacroTable::find(std::string_view canonical) const {
    // Spares building a string key for every lookup while no macro is defined.
    if (macros_.empty()) return nullptr;
    const auto found = macros_.find(std::string(canonical));
    return found == macros_.end() ? nullptr : &found->second;
}

// Copies the line and replaces bound names in one pass. Inserted values are not scanned again, so
// a parameter's name inside an argument stays as it is.
std::string substituteLine(std::string_view line, const std::vector<Binding>& bindings) {
    std::string out;
    out.reserve(line.size() + 16);
    const std::size_t n = line.size();
    bool quoted = false;
    std::size_t ampersandAt = kNone;  // in out: a & written as the last thing
    std::size_t i = 0;
    while (i < n) {
        const char c = line[i];
        if (quoted) {
            if (c == '\'') quoted = false;
            // Within quotes a name is replaced only where an & touches it: with X bound to 5, 'X'
            // stays and 'ERR&X' becomes 'ERR5'.
            if (c == '&' && i + 1 < n && isNameStart(line[i + 1])) {
                const std::size_t end = nameEnd(line, i + 1);
                if (const std::string* value = boundTo(line.substr(i + 1, end - i - 1), bindings)) {
                    out += *value;
                    i = end < n && line[end] == '&' ? end + 1 : end;
                    continue;
                }
            }
            // Whole names are taken at once, so that the tail of a longer word is not mistaken for
            // a parameter.
            if (isNameStart(c) && (i == 0 || !isNameCharacter(line[i - 1]))) {
                const std::size_t end = nameEnd(line, i);
                const std::string* value =
                    end < n && line[end] == '&' ? boundTo(line.substr(i, end - i), bindings) : nullptr;
                if (value) {
                    out += *value;
                    i = end + 1;
                } else {
                    out.append(line.substr(i, end - i));
                    i = end;
                }
                continue;
            }
            out += c;
            ++i;
            continue;
        }
        if (c == '\'') {
            quoted = true;
        } else if (c == ';') {
            // A comment reaches to the next !, where another statement begins. With one semicolon
            // it is copied without substitution; with two it is dropped, along with the blanks
            // before it.
            const std::size_t bang = line.find('!', i);
            const std::size_t stop = bang == kNone ? n : bang;
            if (i + 1 < n && line[i + 1] == ';') {
                while (!out.empty() && isBlank(out.back())) out.pop_back();
            } else {
                out.append(line.substr(i, stop - i));
            }
            i = stop;
            continue;
        } else if (isNameStart(c)) {
            const std::size_t end = nameEnd(line, i);
            if (const std::string* value = boundTo(line.substr(i, end - i), bindings)) {
                // An & joins a value to its neighbours and vanishes: with X bound to 5, `A&X` has
                // written `A&` with ampersandAt 1, the & is taken back, and the result is `A5`.
                // Beside an unbound name the & stays.
                if (ampersandAt != kNone && ampersandAt + 1 == out.size()) out.pop_back();
                out += *value;
                i = end < n && line[end] == '&' ? end + 1 : end;
            } else {
                out.append(line.substr(i, end - i));
                i = end;
            }
            continue;
        } else if (isDigit(c)) {
            const std::size_t end = nameEnd(line, i);  // a number's letters are no names
            out.append(line.substr(i, std::max(end, i + 1) - i));
            // Moves on by at least one character, whatever nameEnd returns for a digit, so the
            // loop cannot stall.
            i = std::max(end, i + 1);
            continue;
        } else if (c == '&') {
            ampersandAt = out.size();
        }
        out += c;
        ++i;
    }
    return out;
}

std::string_view argumentText(std::string_view written) {
    if (written.size() >= 2 && written.front() == '<' && written.back() == '>')
        return written.substr(1, written.size() - 2);
    return written;
}

// The depth carries over from line to line. Entered with depth 1, a nested REPT raises it to 2 and
// its ENDM lowers it to 1; the next ENDM reaches 0, and its columns are returned.
std::optional<ColumnRange> bodyEnd(std::string_view line, int& depth) {
    for (const Statement& statement : splitLine(line)) {
        if (statement.controlLine || statement.keyword.text.empty()) continue;
        const std::string word = canonicalName(statement.keyword.text);
        if (word == "MACRO" || word == "REPT" || word == "IRP" || word == "IRPC") ++depth;
        if (word == "ENDM" && --depth == 0) return statement.columns;
    }
    return std::nullopt;
}

// Holds a share of the body, so its lines live at least as long as the expansion, even if the
// macro is redefined meanwhile.
Expansion::Expansion(std::shared_ptr<const MacroBody> body, ExpansionPlan plan)
    : body_(std::move(body)), plan_(std::move(plan)) {}

std::uint64_t Expansion::rounds() const {
    switch (plan_.kind) {
    case ExpansionKind::Macro: return 1;
    case ExpansionKind::Rept: return plan_.repeats;
    case ExpansionKind::Irp: return plan_.items.size();
    case ExpansionKind::Irpc: return plan_.characters.size();
    }
    return 0;
}

void Expansion::startRound() {
    // Drops the LOCAL names of the previous round too, so each round gets fresh ones and a label
    // in a REPT body is not defined twice.
    bindings_.clear();
    const std::vector<std::string>& parameters = plan_.parameters;
    switch (plan_.kind) {
    case ExpansionKind::Macro:
        for (std::size_t i = 0; i < parameters.size(); ++i)
            bindings_.emplace_back(parameters[i], i < plan_.arguments.size() ? plan_.arguments[i] : std::string());
        break;
    case ExpansionKind::Rept: break;
    case ExpansionKind::Irp:
        if (!parameters.empty()) bindings_.emplace_back(parameters[0], plan_.items[round_]);
        break;
    case ExpansionKind::Irpc:
        if (!parameters.empty()) bindings_.emplace_back(parameters[0], std::string(1, plan_.characters[round_]));
        break;
    }
}

void Expansion::declareLocals(std::string_view line, std::uint32_t& localCounter) {
    for (const Statement& statement : splitLine(line)) {
        if (statement.controlLine || canonicalName(statement.keyword.text) != "LOCAL") continue;
        for (const Field& operand : statement.operands)
            if (isName(operand.text)) bindings_.emplace_back(canonicalName(operand.text), localName(++localCounter));
    }
}

bool Expansion::next(std::string& line, std::uint32_t& localCounter) {
    // Needed before the loop: with no lines, a round would start and then read a first line that
    // does not exist.
    if (body_->lines.empty()) return false;
    for (;;) {
        if (exited_) return false;
        if (!started_ || lineAt_ == body_->lines.size()) {
            if (started_) ++round_;
            // Also ends an expansion with zero rounds before startRound could index an empty item
            // list or text.
            if (round_ >= rounds()) return false;
            started_ = true;
            lineAt_ = 0;
            startRound();
        }
        const BodyLine& bodyLine = body_->lines[lineAt_++];
        if (onlyUnrepeatedComment(bodyLine.text)) continue;
        line = substituteLine(bodyLine.text, bindings_);
        // Looks at the substituted line, so a parameter may supply the name to declare. The LOCAL
        // line itself is still returned, with its names as they were before this declaration.
        if (mentionsLocal(line)) declareLocals(line, localCounter);
        return true;
    }
}

}  // namespace pellux::extended
