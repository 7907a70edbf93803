// The macro lines of the extended language as StatementAssembler takes
// them: MACRO, REPT, IRP and IRPC open a body, a call asks for an
// expansion, LOCAL and EXITM belong inside one; the driver does the rest.
#include "extended/expression_tokens.h"
#include "extended/instruction_encoding.h"
#include "extended/statement_assembly.h"
#include "extended/words.h"

namespace pellux::extended {

// Gives the text an argument stands for in the expansion. A leading % asks for the value of the
// expression behind it, so `%2+3` passes the text 5; anything else is passed as written, less one
// enclosing pair of < and >.
std::string StatementAssembler::argumentValue(std::string_view line, const Field& argument, AssembledStatement& out) {
    if (argument.text.empty() || argument.text.front() != '%') return std::string(argumentText(argument.text));
    const InstructionFirstBytes instructions(symbols_);
    const ExpressionContext context{symbols_, address(), &instructions, false};
    const ExpressionResult result =
        evaluateExpression(line, {argument.columns.begin + 1, argument.columns.end}, context);
    if (result.error) {
        const OperandProblem problem = expressionProblem(*result.error);
        // The fault is reported but does not stop the call: the value in the result is still
        // turned into text below, so the argument keeps its place in the list.
        out.notes.push_back({problem.message, problem.columns, std::nullopt});
    }
    // The text may decide the layout, and no pass has given that name its value yet.
    if (result.usesForwardName && firstPass_) layoutMoved_ = true;
    return std::to_string(result.value);
}

// Prepares an expansion and leaves it in out.call; no body line is read here. The arguments are
// matched to the parameters by position.
void StatementAssembler::macroCall(const MacroDefinition& macro, std::string_view line, const Statement& statement,
                                   AssembledStatement& out) {
    AssembledStatement::MacroCall call{macro.body, {}, statement.keyword.columns, macro.listingLine};
    call.plan.kind = ExpansionKind::Macro;
    call.plan.name = macro.name;
    call.plan.parameters = macro.parameters;
    const std::vector<Field>& arguments = statement.operands;
    // Too many arguments refuse the call, and out.call stays unset. Too few are accepted:
    // Expansion::startRound binds each missing one to an empty text.
    if (arguments.size() > macro.parameters.size()) {
        const std::size_t taken = macro.parameters.size();
        out.notes.push_back({"Macro " + macro.name + " takes " + std::to_string(taken) +
                                 (taken == 1 ? " argument, " : " arguments, ") + std::to_string(arguments.size()) +
                                 " given",
                             arguments[macro.parameters.size()].columns, std::nullopt});
        return;
    }
    for (const Field& argument : arguments) call.plan.arguments.push_back(argumentValue(line, argument, out));
    out.call = std::move(call);
}

// Each opening directive fills `opening`, which is handed over at the end even when faulty, so
// that the caller still learns that a body starts here. ENDM, LOCAL and EXITM open nothing and
// return before that.
void StatementAssembler::macroDirective(std::string_view word, std::string_view line, const Statement& statement,
                                        AssembledStatement& out) {
    const std::vector<Field>& operands = statement.operands;
    const auto note = [&](std::string message, ColumnRange columns) {
        out.notes.push_back({std::move(message), columns, std::nullopt});
    };
    // A parameter name, of MACRO, IRP or IRPC.
    const auto parameter = [&](const Field& field, AssembledStatement::BodyOpening& opening) {
        // Stored in canonical form because the substitution compares the names in a body with
        // canonical ones.
        if (isName(field.text)) {
            opening.plan.parameters.push_back(canonicalName(field.text));
        } else {
            note("Macro parameter is not a name: " + std::string(field.text), field.columns);
            opening.faulty = true;
        }
    };
    AssembledStatement::BodyOpening opening;
    if (word == "MACRO") {
        opening.plan.kind = ExpansionKind::Macro;
        // The name stays as written, for the messages; MacroTable::define makes the canonical key
        // from it.
        opening.plan.name = std::string(statement.label.text);
        opening.name = statement.label.columns;
        if (statement.label.text.empty()) {
            note("MACRO without a name", statement.keyword.columns);
            opening.faulty = true;
        } else if (statement.problem || isReservedWord(canonicalName(statement.label.text))) {
            note("Macro named like a mnemonic or directive: " + opening.plan.name, statement.label.columns);
            opening.faulty = true;
        }
        // A lone empty operand counts as no parameters, while an empty one among several is
        // reported as not a name.
        if (!(operands.size() == 1 && operands[0].text.empty()))
            for (const Field& operand : operands) parameter(operand, opening);
    } else if (word == "REPT") {
        opening.plan.kind = ExpansionKind::Rept;
        opening.plan.name = "REPT";
        if (operands.size() != 1 || operands[0].text.empty()) {
            note("REPT takes one operand", statement.keyword.columns);
            opening.faulty = true;
        } else if (const std::optional<std::uint16_t> count = layoutValue(line, operands[0], out)) {
            // A count of 0 is no fault: the body is opened and yields no lines.
            opening.plan.repeats = *count;
        } else {
            opening.faulty = true;
        }
    } else if (word == "IRP" || word == "IRPC") {
        const bool characters = word == "IRPC";
        opening.plan.kind = characters ? ExpansionKind::Irpc : ExpansionKind::Irp;
        opening.plan.name = std::string(word);
        if (operands.size() < 2) {
            note(std::string(word) + " takes a parameter and " + (characters ? "a text" : "a list"),
                 statement.keyword.columns);
            opening.faulty = true;
        } else {
            parameter(operands[0], opening);
            // Everything behind the parameter, taken from the line as one piece, because a comma
            // in the text of IRPC may have cut it into several operands.
            const ColumnRange rest{operands[1].columns.begin, statement.operandField.columns.end};
            const std::string_view written = line.substr(rest.begin, rest.size());
            if (characters) {
                opening.plan.characters = std::string(argumentText(written));
            } else if (operands.size() == 2 && argumentText(written).size() != written.size()) {
                // The brackets are left out by moving the columns, not by copying the text, so
                // that a fault in an item is still reported at its place in the line.
                const ColumnRange inner{rest.begin + 1, rest.end - 1};
                // An item may be bracketed itself: `IRP X,<<A,B>,C>` gives the two items `A,B` and
                // `C`. An empty list `<>` gives none, hence no rounds.
                for (const Field& item : splitOperands(line, inner, true))
                    if (inner.size() > 0) opening.plan.items.push_back(argumentValue(line, item, out));
            } else {
                // A list without enclosing brackets: `IRP X,A,B` takes each operand after the
                // parameter as an item.
                for (std::size_t i = 1; i < operands.size(); ++i)
                    opening.plan.items.push_back(argumentValue(line, operands[i], out));
            }
        }
    } else if (word == "ENDM") {
        note("ENDM without MACRO, REPT, IRP or IRPC", statement.keyword.columns);
        return;
    } else {
        // Inside an expansion LOCAL needs nothing more here, as Expansion::declareLocals has
        // already bound its names when the line was produced.
        if (!expanding_) note(std::string(word) + " outside a macro", statement.keyword.columns);
        out.exitsExpansion = expanding_ && word == "EXITM";
        return;
    }
    out.opensBody = std::move(opening);
}

}  // namespace pellux::extended
