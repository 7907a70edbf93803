#include "output/run_summary.h"

#include <cstdio>

#include "output/listing.h"
#include "output/symbol_dump.h"
#include "output/text_forms.h"

namespace pellux {

namespace {

std::string hexDigitsOf(std::int32_t count) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(static_cast<std::uint32_t>(count)));
    return text;
}

}  // namespace

void closeAllFiles(AssemblyState& state) {
    Files& files = state.files;
    files.sourceFile.reset();
    for (auto* file : {&files.listingFile, &files.hexFile, &files.crefFile}) {
        if (*file) (*file)->close();
    }
}

void writeSummary(AssemblyState& state) {
    TextFile& listing = *state.files.listingFile;
    Console& console = state.console();
    const std::int32_t errors = state.run.errorCount;
    const std::int32_t bytes = state.run.totalBytes;
    const std::string bytesText = numberItem(bytes) + "(" + hexDigitsOf(bytes) + "H) Bytes of object code generated";

    listing.writeLineEnd();
    countListingLine(state);
    listing.writeText(numberItem(errors) + "Error(s) detected.   " + bytesText);
    listing.writeLineEnd();
    countListingLine(state);
    listing.writeLineEnd();

    console.writeLineEnd();
    console.tabTo(12);
    console.writeText(numberItem(errors) + "Error(s) detected");
    console.writeLineEnd();
    console.tabTo(12);
    console.writeText(bytesText);
    console.writeLineEnd();

    dumpSymbolTable(state);
    console.beep();
    closeAllFiles(state);
    console.tabTo(12);
    console.writeText("Assembly completed!");
    console.writeLineEnd();
    console.flush();
}

}  // namespace pellux
