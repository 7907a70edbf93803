#pragma once
// What the run needs from the world around it, behind small interfaces so the
// whole assembler can run in memory (tests, the fuzzer) or on a real system.
// What the user asked for is in RunOptions.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "files/byte_stream.h"
#include "files/file_watch.h"
#include "console/console.h"
#include "console/line_sink.h"
#include "core/diagnostic.h"
#include "core/finished_line.h"
#include "symbols/cross_reference_recorder.h"

namespace pellux {

struct Platform {
    Console& console;
    FileSystem& files;
    // Standard error: one-line reports of failures of the environment.
    LineSink& standardError;
    // The date and time for a listing page header, read for every header.
    std::function<std::tm()> now;
    // 0, or the number of a signal that asks the run to stop; polled once per
    // source line and while waiting for a key, so a plain function.
    int (*pendingStopSignal)() = [] { return 0; };
    // Milliseconds of a steady clock, which paces the status row and the
    // keyboard in screen mode; null draws the row and looks at the keyboard
    // after every line.
    std::int64_t (*clockMs)() = nullptr;
    // Called once the console text is out, before the first output is put
    // in place: from there to the exit no signal may end or stop the
    // process, so that a run that ends by a signal never leaves new outputs
    // and one that put them in place ends as completed. Null: nothing to hold.
    void (*holdSignalsUntilExit)() = nullptr;
    // In watch mode, the saves of the run's input files: one during the run
    // ends it (SourceSaved), to start again on the new text. Null otherwise.
    FileWatch* watchedFiles = nullptr;
    // Where an editor or a test takes the diagnostics of the run: every
    // error and warning of pass 2, as it is given, after the outputs of
    // the run had it. Null: none.
    DiagnosticSink* diagnostics = nullptr;
    // Where an editor takes the definitions (pass 1) and uses (pass 2) of
    // the labels, in place of the cross-reference file and the HTML page.
    // Null: none.
    CrossReferenceRecorder* labels = nullptr;
    // Where an editor takes the lines of the pass that writes, each while
    // the run is on it (PassControl says which file and line). Null: none.
    FinishedLineSink* finishedLines = nullptr;
};

}  // namespace pellux
