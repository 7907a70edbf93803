#include "driver/prepared_lines.h"

#include <csignal>
#include <cstdint>
#include <cstring>
#include <pthread.h>

#include "encoding/opcode_table.h"

namespace pellux {

bool passQuickLine(SourceFile& source, const OpcodeTable& opcodes, int& length) {
    std::string_view text;
    std::size_t lineEnd = 0;
    if (!source.peekWholeLine(text, lineEnd)) return false;
    int instructionLength = 0;  // 0: a line without a statement
    // A line that starts with a semicolon, a blank or a tab has no label;
    // the first token of its statement part, if any, is the mnemonic.
    if (!text.empty() && text[0] != ';') {
        if (text[0] != ' ' && text[0] != '\t') return false;
        constexpr std::size_t kStatementColumns = 80;
        std::size_t column = 0;  // of the line with its tabs expanded
        std::size_t i = 0;
        // Eight blanks at a time first: the common indentation.
        for (std::uint64_t word; i + 8 <= text.size() && column + 8 <= kStatementColumns; i += 8, column += 8) {
            std::memcpy(&word, text.data() + i, 8);
            if (word != 0x2020202020202020ull) break;
        }
        for (; i < text.size() && column < kStatementColumns; ++i) {
            const char c = text[i];
            if (c == '\t') {
                column += 8 - column % 8;
            } else if (c == ' ' || c == ',') {
                ++column;
            } else {
                break;
            }
        }
        char mnemonic[8];
        std::size_t size = 0;
        for (; i < text.size() && column < kStatementColumns; ++i, ++column) {
            const char c = text[i];
            if (c == ' ' || c == ',' || c == '\t' || c == ';') break;
            // A quote or a long token may change the folding or the scan:
            // the whole way then.
            if (c == '\'' || size == sizeof mnemonic - 1) return false;
            mnemonic[size++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        }
        if (size != 0) {
            const int slot = slotOfMnemonic(std::string_view(mnemonic, size));
            if (slot == 0) return false;
            instructionLength = opcodes.opcodeLengths[static_cast<std::size_t>(slot)];
            if (instructionLength == 0) return false;  // a directive
        }
    }
    source.skipWholeLine(text, lineEnd);
    length = instructionLength;
    return true;
}

namespace {

// Waits of the two threads spin this many times before they sleep: a batch
// takes some tens of microseconds, less than waking a sleeping thread.
constexpr int kSpins = 4000;
// A batch ends after this many bytes of text (or kBatchLines lines).
constexpr std::size_t kBatchBytes = 16 * 1024;
// A batch that held a longer line lets its memory go again.
constexpr std::size_t kKeptTextCapacity = 1024 * 1024;

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

template <typename Ready>
void waitUntil(std::mutex& mutex, std::condition_variable& changed, Ready ready) {
    for (int spin = 0; spin < kSpins; ++spin) {
        if (ready()) return;
        relax();
    }
    std::unique_lock lock(mutex);
    changed.wait(lock, ready);
}

// After a change of the counters: a waiter that saw none either sees it now
// or is asleep and is woken.
void announce(std::mutex& mutex, std::condition_variable& changed) {
    { std::lock_guard lock(mutex); }
    changed.notify_all();
}

}  // namespace

void PreparedLines::prepare(Batch& batch, bool lookBehind) {
    PreparedLine& line = batch.lines.emplace_back();
    try {
        if (pass_ == 1 && passQuickLine(source_, opcodes_, line.quickLength)) {
            line.kind = PreparedLine::Kind::Quick;
        } else {
            CurrentLine& fields = scratch_;
            if (!source_.readLine(fields.sourceLine)) {
                line.kind = PreparedLine::Kind::NoLine;
                return;
            }
            // Marks for what the split leaves as it was.
            fields.token.clear();
            fields.operandListStart = -1;
            line.split = pass_ == 1 ? splitLabelAndMnemonicFields(fields) : splitStatementFields(fields);
            line.kind = PreparedLine::Kind::Read;
            line.found = fields.found;
            line.statementEnd = fields.statementEnd;
            line.scanStart = fields.scanStart;
            line.scanEnd = fields.scanEnd;
            line.operandListStart = fields.operandListStart;
            line.textStart = batch.texts.size();
            const std::string* texts[PreparedLine::kTexts] = {&fields.sourceLine,   &fields.labelField,
                                                              &fields.mnemonicField, &fields.operand1Field,
                                                              &fields.operand2Field, &fields.token};
            for (int i = 0; i < PreparedLine::kTexts; ++i) {
                line.lengths[i] = texts[i]->size();
                batch.texts += *texts[i];
            }
        }
    } catch (...) {
        line.kind = PreparedLine::Kind::Failed;
        line.failure = std::current_exception();
        return;
    }
    if (!lookBehind) return;
    try {
        line.moreText = !source_.atEnd();
    } catch (...) {
        line.failure = std::current_exception();
    }
}

PreparedLines::PreparedLines(SourceFile& source, const OpcodeTable& opcodes, int pass, bool readAhead)
    : source_(source), opcodes_(opcodes), pass_(pass) {
    if (!readAhead) return;
    batches_ = std::make_unique<Batch[]>(kBatches);
    for (std::size_t i = 0; i < kBatches; ++i) batches_[i].lines.reserve(kBatchLines);
    // Signals go to the pass, which polls for them between lines; the reader
    // never runs a handler and its reads are never interrupted.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    try {
        reader_ = std::thread([this] { fillBatches(); });
    } catch (...) {
        batches_.reset();  // no thread: one line at a time
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

PreparedLines::~PreparedLines() { stopReading(); }

void PreparedLines::stopReading() {
    if (!reader_.joinable()) return;
    stopping_ = true;
    announce(mutex_, changed_);
    reader_.join();
}

void PreparedLines::fillBatches() {
    for (std::size_t number = 0;; ++number) {
        waitUntil(mutex_, changed_, [&] {
            return stopping_.load() || number - batchesTaken_.load(std::memory_order_acquire) < kBatches;
        });
        if (stopping_) return;
        Batch& batch = batches_[number % kBatches];
        batch.lines.clear();
        if (batch.texts.capacity() > kKeptTextCapacity) std::string().swap(batch.texts);
        batch.texts.clear();
        bool last = false;
        while (!last && batch.lines.size() < kBatchLines && batch.texts.size() < kBatchBytes) {
            prepare(batch, true);
            last = lastOne(batch.lines.back());
        }
        batchesFilled_.store(number + 1, std::memory_order_release);
        announce(mutex_, changed_);
        if (last) return;
    }
}

const PreparedLine& PreparedLines::next() {
    if (!batches_ || readerDone_) {
        // After the reader's last line (or without a reader) the source is
        // this thread's alone.
        if (reader_.joinable()) reader_.join();
        if (!single_) single_ = std::make_unique<Batch>();
        single_->lines.clear();
        single_->texts.clear();
        prepare(*single_, false);
        return single_->lines.back();
    }
    if (holdingBatch_ && position_ == batches_[current_ % kBatches].lines.size()) {
        ++current_;
        batchesTaken_.store(current_, std::memory_order_release);
        announce(mutex_, changed_);
        holdingBatch_ = false;
    }
    if (!holdingBatch_) {
        waitUntil(mutex_, changed_, [&] { return batchesFilled_.load(std::memory_order_acquire) > current_; });
        holdingBatch_ = true;
        position_ = 0;
    }
    const PreparedLine& line = batches_[current_ % kBatches].lines[position_++];
    if (lastOne(line)) readerDone_ = true;
    return line;
}

void PreparedLines::takeFields(const PreparedLine& prepared, CurrentLine& line) const {
    const char* text = batchTaken().texts.data() + prepared.textStart;
    std::string* fields[PreparedLine::kTexts] = {&line.sourceLine,    &line.labelField,    &line.mnemonicField,
                                                 &line.operand1Field, &line.operand2Field, &line.token};
    // The token only when the split found one: it is never empty then.
    const int count = prepared.lengths[PreparedLine::Token] == 0 ? PreparedLine::Token : PreparedLine::kTexts;
    for (int i = 0; i < count; ++i) {
        fields[i]->assign(text, prepared.lengths[i]);
        text += prepared.lengths[i];
    }
    line.statementEnd = prepared.statementEnd;
    line.scanStart = prepared.scanStart;
    line.scanEnd = prepared.scanEnd;
    if (prepared.split.statement) line.found = prepared.found;
    if (prepared.operandListStart >= 0) line.operandListStart = prepared.operandListStart;
}

bool PreparedLines::moreText(const PreparedLine& line) {
    if (single_ && &line == &single_->lines.back()) return !source_.atEnd();
    if (line.failure) std::rethrow_exception(line.failure);
    return line.moreText;
}

}  // namespace pellux
