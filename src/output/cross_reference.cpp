#include "output/cross_reference.h"

#include "output/text_forms.h"

namespace pellux {

namespace {
void writeRecord(AssemblyState& state, char kind, std::string_view name) {
    TextFile& cref = *state.files.crefFile;
    cref.writeChar(kind);
    cref.writeText(name);
    cref.writeChar(',');
    cref.writeText(lineNumberField(state.run.lineNumber));
    cref.writeLineEnd();
}
}  // namespace

void writeLabelRecord(AssemblyState& state) { writeRecord(state, 'L', state.line.labelField); }

void writeOccurrenceRecord(AssemblyState& state, std::string_view name) { writeRecord(state, 'O', name); }

}  // namespace pellux
