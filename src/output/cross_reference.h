#pragma once
#include <cstdint>
#include <string_view>

#include "files/text_files.h"
#include "symbols/cross_reference_recorder.h"

namespace pellux {

// The cross-reference file: a definition record "L" + label + "," + line
// number (pass 1) and an occurrence record "O" + name + "," + line number
// (pass 2) for each label.
class CrossReferenceFile final : public CrossReferenceRecorder {
public:
    // lineNumber is the pass's line counter, read at each record.
    CrossReferenceFile(TextFile& file, const std::int64_t& lineNumber) : file_(file), lineNumber_(lineNumber) {}
    void labelDefined(std::string_view label) override { writeRecord('L', label); }
    void labelUsed(std::string_view name) override { writeRecord('O', name); }

private:
    void writeRecord(char kind, std::string_view name);

    TextFile& file_;
    const std::int64_t& lineNumber_;
};

}  // namespace pellux
