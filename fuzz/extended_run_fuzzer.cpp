// libFuzzer target: whole runs of the extended language (-x), in memory.
// The input is the source, and after a line ";;PART;;" the file it may
// include: as part.inc and, for MACLIB, PART.LIB, in the -I folder lib.
// Besides the sanitizers it checks what every run must give: shown text on
// the console and standard error, the inputs unchanged, no scratch file
// left, a clean page, the HEX bytes the listing shows, and -W changing
// nothing but the warnings.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "output_agreement.h"
#include "run_in_memory.h"
#include "warned_run.h"

namespace {

constexpr std::string_view kPartMark = "\n;;PART;;\n";

void fail(const std::string& what) {
    std::fprintf(stderr, "pellux extended run fuzz: %s\n", what.c_str());
    std::abort();
}

pellux::testing::MemoryRun assemble(const std::string& source, const std::string& part, bool warnings) {
    pellux::testing::MemoryRun run;
    run.options.extended = true;
    run.options.includeFolders = {"lib"};
    run.options.gnuErrors = true;
    run.options.htmlListing = true;
    run.options.warnings = warnings;
    // A runaway expansion stops at this many lines a pass, not at ten million.
    run.options.expansionLimit = 2000;
    run.files.files["prog.asm"] = source;
    run.files.files["lib/part.inc"] = part;
    run.files.files["lib/PART.LIB"] = part;
    run.run({"prog"});
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t mark = input.find(kPartMark);
    const std::string source = input.substr(0, mark);
    const std::string part = mark == std::string::npos ? std::string() : input.substr(mark + kPartMark.size());
    pellux::testing::MemoryRun run = assemble(source, part, false);

    namespace check = pellux::agreement;
    if (std::string fault = check::checkShownText(run.consoleText.text, "console"); !fault.empty()) fail(fault);
    if (std::string fault = check::checkShownText(run.standardError, "standard error"); !fault.empty()) fail(fault);
    if (run.files.files["prog.asm"] != source || run.files.files["lib/part.inc"] != part ||
        run.files.files["lib/PART.LIB"] != part)
        fail("an input was changed");
    for (const auto& [name, text] : run.files.files)
        if (name.find(".scratch") != std::string::npos) fail("a scratch file was left: " + name);

    const int status = run.outcome.exitStatus;
    if (run.outcome.signal != 0) fail("a signal was reported");
    if (status == 2) {
        if (run.standardError != "pellux: prog.asm: cannot assemble: the file holds no line\n")
            fail("unexpected failure: " + run.standardError);
        return 0;
    }
    if (status != 0 && status != 1) fail("exit status " + std::to_string(status));
    // The included file's words count as the source's for what the check leaves out.
    if (std::string fault = check::checkAssembledRun(source + "\n" + part, status, run.listing(), run.hex());
        !fault.empty())
        fail(fault);
    if (std::string fault = check::checkHtmlPage(run.page()); !fault.empty()) fail(fault);

    const pellux::testing::MemoryRun warned = assemble(source, part, true);
    if (std::string fault = pellux::fuzzing::checkWarnedRun(run, warned, {"prog.asm", "lib/part.inc", "lib/PART.LIB"});
        !fault.empty())
        fail(fault);
    return 0;
}
