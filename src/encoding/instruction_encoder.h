#pragma once
#include <cstdint>
#include <string_view>

#include "core/current_line.h"
#include "encoding/statement_context.h"

namespace pellux {

// Encodes the mnemonic field of the line: directives go to their handlers;
// an instruction advances the location counter and, in pass 2, yields
// exactly as many bytes as its length, faulty or not. In pass 1 the line may
// be split up to the mnemonic only: a directive reads the rest.
void encodeStatement(StatementContext& context);
// Pair code of an operand field: B 0, D 1, H 2, SP 3, PSW 4, anything else 5.
int decodeRegisterPair(std::string_view operandField);
void appendObjectByte(CurrentLine& line, std::uint8_t byte);
// Appends value1 as the low 16 bits, low byte first.
void emitWordOperand(CurrentLine& line);

}  // namespace pellux
