#pragma once
#include "encoding/opcode_table.h"
#include "encoding/statement_context.h"

namespace pellux {

// Runs the handler of a directive row, in either pass.
void runDirective(StatementContext& context, DirectiveCode code);

void defineBytes(StatementContext& context);
void defineWords(StatementContext& context);
void defineStorage(StatementContext& context);
void setOrigin(StatementContext& context);
void endSource(StatementContext& context);
void setSubtitle(StatementContext& context);
void ejectPage(StatementContext& context);
void equateLabel(StatementContext& context);

}  // namespace pellux
