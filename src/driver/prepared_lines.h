#pragma once
// The source lines of a pass, read and split ahead of the pass that
// assembles them: by a thread of their own while the pass works on earlier
// lines, or one at a time when asked. Reading and splitting depend on the
// line alone, so either way gives the same lines in the same order; what
// the pass does with them (labels, code, listing) stays on its thread.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "driver/assembly_state.h"
#include "source/statement_fields.h"

namespace pellux {

struct PreparedLine {
    enum class Kind : unsigned char {
        // Pass 1: a line without a label that holds an instruction or no
        // statement; only its length matters, nothing else is kept.
        Quick,
        // The line read and split: the texts follow in the batch.
        Read,
        // No line was left to read.
        NoLine,
        // Reading failed: failure holds why.
        Failed,
    };
    // The texts of a Read line, in this order, one after the other.
    enum Text { Source, Label, Mnemonic, Operand1, Operand2, Token, kTexts };

    Kind kind = Kind::NoLine;
    SplitOutcome split;
    // Whether the source holds more after this line, unless failure says
    // why asking that failed (a read behind the line).
    bool moreText = false;
    bool found = false;
    int quickLength = 0;  // Quick: the instruction's length, 0 for no statement
    int statementEnd = 0;
    int scanStart = 0;
    int scanEnd = 0;
    int operandListStart = -1;  // -1: the split did not set it
    std::size_t lengths[kTexts] = {};
    std::size_t textStart = 0;  // of its texts in the batch
    std::exception_ptr failure;
};

// Pass 1 of a line that stands whole in the read buffer and is an
// instruction without a label, or holds no statement: the line is passed
// over and its instruction length (0 without a statement) goes to length.
// False, with nothing read, for any other line.
bool passQuickLine(SourceFile& source, const OpcodeTable& opcodes, int& length);

class PreparedLines {
public:
    // Reads from where the source stands; ahead on a thread of its own when
    // readAhead is true.
    PreparedLines(SourceFile& source, const OpcodeTable& opcodes, int pass, bool readAhead);
    // Stops reading ahead; the source then stands somewhere after the last
    // line taken.
    ~PreparedLines();
    // Stops reading ahead now; no line may be taken after this.
    void stopReading();
    PreparedLines(const PreparedLines&) = delete;
    PreparedLines& operator=(const PreparedLines&) = delete;

    // The next line, valid until the next call. Quick and Read lines were
    // taken from the source; NoLine and Failed ones end the reading.
    const PreparedLine& next();
    // The line's texts: `line` takes them, with the fields the split set.
    void takeFields(const PreparedLine& prepared, CurrentLine& line) const;
    // Whether the source holds more after that line (throws what reading
    // there gave).
    bool moreText(const PreparedLine& line);

private:
    static constexpr std::size_t kBatches = 8;
    static constexpr std::size_t kBatchLines = 128;
    struct Batch {
        std::vector<PreparedLine> lines;
        std::string texts;
    };

    // Reads, splits and stores the next line at the end of the batch.
    void prepare(Batch& batch, bool lookBehind);
    void fillBatches();
    // A line after which the source cannot be read further.
    static bool lastOne(const PreparedLine& line) {
        return line.kind == PreparedLine::Kind::NoLine || line.kind == PreparedLine::Kind::Failed ||
               line.failure != nullptr || !line.moreText;
    }
    const Batch& batchTaken() const { return single_ ? *single_ : batches_[current_ % kBatches]; }

    SourceFile& source_;
    const OpcodeTable& opcodes_;
    const int pass_;
    CurrentLine scratch_;  // where the reader splits

    // One line at a time, when there is no reader (or it has stopped).
    std::unique_ptr<Batch> single_;

    // Reading ahead: batches filled in turn, handed over whole.
    std::unique_ptr<Batch[]> batches_;
    std::atomic<std::size_t> batchesFilled_{0};
    std::atomic<std::size_t> batchesTaken_{0};  // given back to the reader
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;  // for the waits only
    std::condition_variable changed_;
    std::size_t current_ = 0;   // the batch being taken from (its number)
    std::size_t position_ = 0;  // the next line in it
    bool holdingBatch_ = false;
    bool readerDone_ = false;  // its last line was taken
    std::thread reader_;
};

}  // namespace pellux
