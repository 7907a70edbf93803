#pragma once
// The warnings of the opt-in mode: places where a line is taken silently in
// a way its author most likely did not mean. A warning changes nothing the
// run writes besides itself; each cause is given once per line.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/message_text.h"

namespace pellux {

enum class WarningCause : std::uint8_t {
    ForwardReference,     // an EQU, ORG or DS operand names a later label
    BorrowedValue,        // the value used is not the operand's own
    IgnoredText,          // text behind the right term's number
    OperatorIgnored,      // a register or text term joined by an operator
    RegisterAsNumber,     // a register's code taken as a number
    TextAsNumber,         // a text where a number is wanted
    FractionRounded,      // a fraction taken to the nearest integer
    ValueCut,             // a word or start address cut to 16 bits
    SignedHexadecimal,    // 8000H to 0FFFFH read as negative in * / @
    OverwrittenBytes,     // bytes over those of an earlier line
    PastAddressSpace,     // code, data or storage past 0FFFFH
    IgnoredOperand,       // an operand the statement never reads
    MnemonicAsLabel,      // a mnemonic in column 1, without a colon
    LabelBeforeOrigin,    // a label on an ORG line
    NotEightBitRegister,  // SP or PSW as an 8-bit register
    MoveMemoryToMemory,   // MOV M,M, which is HLT
    StorageBackwards,     // DS with a negative size
    SubtitleColumn,       // TITLE takes its text from where the operand first occurs
    DoubledApostrophe,    // '' inside a text is two apostrophes
    CrossReferenceLate,   // $CREF on a line other than the first
    AfterEnd,             // statements behind END
    IfBitDisagrees,       // -x: an IF value whose lowest bit and whole value disagree
    IgnoredControl,       // -x: a $ control line that is listed and ignored
    Count
};
static_assert(static_cast<int>(WarningCause::Count) <= 32, "one bit a cause per line");

class WarningReporter {
public:
    virtual ~WarningReporter() = default;
    // False when the cause was given on this line already (asked before
    // every message is made, so not through a virtual call).
    bool wants(WarningCause cause) const { return (givenOnLine_ & bitOf(cause)) == 0; }
    // A warning about field, a view of the line's text (empty: the line).
    virtual void warnIn(WarningCause cause, std::string_view field, std::string_view message) = 0;
    void warn(WarningCause cause, std::string_view message) { warnIn(cause, {}, message); }
    // warn with the message made only when it is given.
    template <typename MakeMessage>
    void warnWith(WarningCause cause, MakeMessage makeMessage) {
        if (wants(cause)) warnIn(cause, {}, makeMessage());
    }
    template <typename MakeMessage>
    void warnWith(WarningCause cause, std::string_view field, MakeMessage makeMessage) {
        if (wants(cause)) warnIn(cause, field, makeMessage());
    }
    // warnWith, the message written by writeMessage(MessageText&) into one
    // buffer that every warning reuses: a warning on every line then makes
    // no allocation.
    template <typename WriteMessage>
    void warnWritten(WarningCause cause, WriteMessage writeMessage) {
        warnWritten(cause, {}, writeMessage);
    }
    template <typename WriteMessage>
    void warnWritten(WarningCause cause, std::string_view field, WriteMessage writeMessage) {
        if (!wants(cause)) return;
        MessageText& message = startWritten();
        writeMessage(message);
        warnWrittenIn(cause, field, message);
    }

protected:
    // The buffer that the message of warnWritten is formed in, emptied; a
    // subclass may have it formed where the warning goes out.
    virtual MessageText& startWritten() {
        message_.clear();
        return message_;
    }
    // warnIn for a message of warnWritten, which knows whether it is plain
    // ASCII.
    virtual void warnWrittenIn(WarningCause cause, std::string_view field, const MessageText& message) {
        warnIn(cause, field, message.view());
    }

    static std::uint32_t bitOf(WarningCause cause) { return std::uint32_t{1} << static_cast<unsigned>(cause); }
    // The causes given on the current line, one bit each.
    std::uint32_t givenOnLine_ = 0;

private:
    MessageText message_;
};

}  // namespace pellux
