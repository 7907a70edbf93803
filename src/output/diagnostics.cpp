#include "output/diagnostics.h"

#include "console/cp437.h"

#include "output/listing.h"
#include "output/text_forms.h"

namespace pellux {

void reportError(AssemblyState& state) {
    state.line.lineHasError = true;
    if (state.run.pass != 2) return;

    Console& console = state.console();
    console.beep();
    ++state.run.errorCount;

    TextFile& listing = *state.files.listingFile;
    listing.writeText("****");
    listing.writeText(state.line.errorMessage);
    listing.writeText(" in");
    listing.writeText(numberItem(state.run.lineNumber));
    listing.writeText(" below.");
    listing.writeLineEnd();

    console.writeText("****");
    console.writeText(state.line.errorMessage);
    console.writeText(" in");
    console.writeText(numberItem(state.run.lineNumber));
    console.writeLineEnd();

    if (state.platform.gnuErrors) {
        // The message may hold source bytes: shown as glyphs, never as controls.
        std::string report = state.files.typedName + ":" + std::to_string(state.run.lineNumber) + ": error: ";
        appendCp437AsUtf8(report, state.line.errorMessage);
        state.platform.reportToStandardError(report);
    }

    countListingLine(state);
}

}  // namespace pellux
