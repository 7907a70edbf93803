/*
 * Joins a kind letter directly to a name and ends the record with the counter's present line
 * number.
 */
#include "output/cross_reference.h"

#include "output/text_forms.h"

namespace pellux {

void CrossReferenceFile::writeRecord(char kind, std::string_view name) {
    file_.writeChar(kind);
    file_.writeText(name);
    file_.writeChar(',');
    file_.writeText(lineNumberField(lineNumber_));
    file_.writeLineEnd();
}

}  // namespace pellux
