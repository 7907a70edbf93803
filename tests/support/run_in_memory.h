#pragma once
// Runs the whole assembler in memory: sources and outputs in a map, the
// console in batch mode into a string, a fixed listing date.
#include <ctime>
#include <string>
#include <vector>

#include "lines_to.h"
#include "console/batch_console.h"
#include "console/held_output.h"
#include "files/memory_files.h"
#include "driver/assembly_state.h"
#include "driver/pass_driver.h"
#include "driver/run_options.h"
#include "driver/startup.h"
#include "output/diagnostics.h"

namespace pellux::testing {

class StringSink : public ByteSink {
public:
    std::string text;
    void write(const char* data, std::size_t n) override { text.append(data, n); }
    void close() override {}
};

// 2026-12-22 12:34:56 UTC, as SOURCE_DATE_EPOCH would give it.
inline std::tm fixedListingTime() {
    std::time_t moment = 1797942896;
    std::tm utc{};
    gmtime_r(&moment, &utc);
    return utc;
}

struct MemoryRun {
    MemoryFileSystem files;
    StringSink consoleText;
    std::string standardError;
    // The errors and warnings of pass 2 as values.
    CollectedDiagnostics diagnostics;
    RunOutcome outcome;
    RunOptions options;
    // Called after each line of each pass, as the passes see it.
    LineObserver observer;
    // How standard error is taken: line by line with the diagnostics also
    // collected, line by line alone, or alone into a held buffer as the
    // program holds it.
    enum class StandardError { WithCollector, Alone, AloneHeld };
    StandardError standardErrorAs = StandardError::WithCollector;

    RunOutcome run(const std::vector<std::string>& arguments) {
        BatchConsole console(consoleText, nullptr);
        LinesTo errorLines{[this](const std::string& line) { standardError += line + "\n"; }};
        StringSink heldText;
        HeldOutput held(heldText, -1);
        LineSink& errors = standardErrorAs == StandardError::AloneHeld ? static_cast<LineSink&>(held) : errorLines;
        Platform platform{console, files, errors, fixedListingTime};
        if (standardErrorAs == StandardError::WithCollector) platform.diagnostics = &diagnostics;
        AssemblyState state(platform, options);
        outcome = runAssembler(arguments, state, observer);
        console.flush();
        held.flush();
        standardError += heldText.text;
        return outcome;
    }

    // Assembles one source given as text under the name prog.asm, with
    // the warnings on when asked.
    static MemoryRun assemble(const std::string& source, bool warnings = false) {
        MemoryRun run;
        run.options.warnings = warnings;
        run.files.files["prog.asm"] = source;
        run.run({"prog"});
        return run;
    }

    const std::string& listing() { return files.files["prog.lst"]; }
    const std::string& hex() { return files.files["prog.hex"]; }
    const std::string& page() { return files.files["prog.html"]; }
};

}  // namespace pellux::testing
