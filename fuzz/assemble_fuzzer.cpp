// libFuzzer target: the whole assembler, in memory, on arbitrary source bytes.
// Besides the sanitizers it checks that the outputs agree with each other
// (fuzz/output_agreement.h); a disagreement aborts like a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "output_agreement.h"
#include "run_in_memory.h"
#include "warned_run.h"

namespace {

void fail(const std::string& what) {
    std::fprintf(stderr, "pellux fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    pellux::testing::MemoryRun run;
    run.options.gnuErrors = true;    // the one path that copies source bytes to standard error
    run.options.htmlListing = true;  // the page, made from every byte, beside the other outputs
    run.files.files["prog.asm"] = source;
    run.run({"prog"});

    namespace check = pellux::agreement;
    if (std::string fault = check::checkShownText(run.consoleText.text, "console"); !fault.empty()) fail(fault);
    if (std::string fault = check::checkShownText(run.standardError, "standard error"); !fault.empty()) fail(fault);
    if (run.files.files["prog.asm"] != source) fail("the source was changed");

    const int status = run.outcome.exitStatus;
    if (run.outcome.signal != 0) fail("a signal was reported");
    if (status == 2) {
        // In memory only a source without a line cannot be assembled.
        if (run.standardError != "pellux: prog.asm: cannot assemble: the file holds no line\n")
            fail("unexpected failure: " + run.standardError);
        if (run.files.files.count("prog.lst")) fail("a listing was created for a source without lines");
        if (run.files.files.size() != 1) fail("a file was left beside the source");
        return 0;
    }
    if (status != 0 && status != 1) fail("exit status " + std::to_string(status));
    if (std::string fault = check::checkAssembledRun(source, status, run.listing(), run.hex()); !fault.empty())
        fail(fault);
    if (std::string fault = check::checkHtmlPage(run.page()); !fault.empty()) fail(fault);
    for (const auto& [name, text] : run.files.files)
        if (name.find(".scratch") != std::string::npos) fail("a scratch file was left: " + name);

    // The warnings change nothing but standard error and the page.
    pellux::testing::MemoryRun warned;
    warned.options.gnuErrors = true;
    warned.options.htmlListing = true;
    warned.options.warnings = true;
    warned.files.files["prog.asm"] = source;
    warned.run({"prog"});
    if (std::string fault = pellux::fuzzing::checkWarnedRun(run, warned, {"prog.asm"}); !fault.empty()) fail(fault);
    return 0;
}
