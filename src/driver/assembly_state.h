#pragma once
// The state of a run, each part with its owner: the settings and pass
// control (core), the current line (core), the symbol table (symbols), the
// listing page and the HEX record (output), the status row (console) and the
// files of the run.
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/status_row.h"
#include "core/current_line.h"
#include "core/pass_control.h"
#include "core/settings.h"
#include "driver/file_lifecycle.h"
#include "driver/platform.h"
#include "driver/run_options.h"
#include "output/listing.h"
#include "output/object_file.h"
#include "driver/run_warnings.h"
#include "symbols/symbol_table.h"

namespace pellux {

// The pace of the screen-mode console: the status row is drawn and the
// keyboard looked at by the clock, not after every line.
inline constexpr std::int64_t kStatusIntervalMs = 33;
inline constexpr std::int64_t kKeyIntervalMs = 20;

struct ConsolePace {
    static constexpr std::int64_t kNever = INT64_MIN / 2;
    // When the row was last drawn and the keys last looked at; "never" at
    // first. After a wait (a pipe, the open of a FIFO) the keys are due at
    // once, so that a key pressed during the wait is seen at the next line.
    std::int64_t lastDrawMs = kNever;
    std::int64_t lastKeysMs = kNever;
    // The numbers of a row not drawn yet.
    bool pending = false;
    std::int64_t errorCount = 0;
    int pass = 0;
    std::int64_t lineNumber = 0;
    std::int64_t pass1LineCount = 0;
};

struct AssemblyState {
    explicit AssemblyState(Platform& runPlatform, RunOptions runOptions = {})
        : platform(runPlatform), options(std::move(runOptions)) {}

    Platform& platform;
    const RunOptions options;
    Settings settings;
    Files files;
    PassControl run;
    CurrentLine line;
    SymbolTable symbols;
    ListingPage page;
    HexRecordState record;
    StatusRow statusRow;
    // With the warnings on; empty otherwise.
    std::unique_ptr<RunWarnings> warnings;
    ConsolePace pace;

    Console& console() { return platform.console; }
};

}  // namespace pellux
