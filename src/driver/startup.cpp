#include "driver/startup.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "console/display_name.h"
#include "files/environment_error.h"
#include "files/file_names.h"
#include "driver/extended_passes.h"
#include "driver/extra_outputs.h"
#include "driver/file_lifecycle.h"
#include "driver/pass_driver.h"
#include "driver/status_line.h"
#include "driver/stop_requests.h"
#include "output/html_page.h"
#include "output/run_summary.h"
#include "symbols/symbol_table.h"

namespace pellux {

namespace {

// Code page 437 frame characters.
constexpr char kTopLeft = '\xC9', kHorizontal = '\xCD', kTopRight = '\xBB';
constexpr char kVertical = '\xBA', kBottomLeft = '\xC8', kBottomRight = '\xBC';

struct BannerText {
    int column;
    const char* text;
    std::size_t length;  // the length the frame leaves for it
};

constexpr BannerText kCredits[] = {
    {29, "Two-pass, 8080 & 8085", 21},
    {25, "Listings, Intel HEX, cross-refs", 31},
    {28, "Runs on Linux terminals.", 24},
    {29, "Batch or screen mode.", 21},
};
constexpr const char* kFooterCredit = "   pellux: listings and HEX files for 8080/8085 ROMs    ";

constexpr std::size_t length(const char* text) {
    std::size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}
static_assert(length(kFooterCredit) == 56);
static_assert(length(kCredits[0].text) == kCredits[0].length && length(kCredits[1].text) == kCredits[1].length &&
              length(kCredits[2].text) == kCredits[2].length && length(kCredits[3].text) == kCredits[3].length);

void frameRow(Console& console, char left, char fill, char right) {
    console.tabTo(12);
    console.writeText(std::string(1, left) + std::string(56, fill) + std::string(1, right));
    console.writeLineEnd();
}

void boxRow(Console& console, int column = 0, const std::string& text = "") {
    console.tabTo(12);
    console.writeText(std::string(1, kVertical));
    if (column > 0) {
        console.tabTo(column);
        console.writeText(text);
    }
    console.tabTo(69);
    console.writeText(std::string(1, kVertical));
    console.writeLineEnd();
}

std::string withoutLeadingBlanks(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// The file of the run that a standard stream is, as the end of its refusal,
// or empty: the source, or an output of the run that exists already (as
// after pellux prog >> prog.asm, or pellux prog > prog.lst, which would
// write the console text and the listing into each other). A character
// device (/dev/null, a terminal) may be an output and a stream at once.
std::string fileOfTheRunThatIs(AssemblyState& state, int descriptor) {
    FileSystem& fileSystem = state.platform.files;
    const Files& files = state.files;
    FileIdentity stream;
    if (!fileSystem.identifyStandardStream(descriptor, stream)) return {};
    if (stream == files.sourceIdentity) return "it is the source file " + files.sourcePath;
    if (stream.characterDevice) return {};
    for (const std::string* path : {&files.listingPath, &files.hexPath, &files.crefPath, &files.htmlPath,
                                    &files.binImage.path, &files.comProgram.path, &files.symbolFile.path}) {
        FileIdentity output;
        if (!path->empty() && fileSystem.identify(*path, output) && output == stream)
            return "it is the output file " + *path;
    }
    return {};
}

// Neither standard output nor standard error may be a file of the run:
// checked before the console writes anything. The report goes to the other
// stream, or nowhere when both are such files.
void refuseStreamsThatAreFilesOfTheRun(AssemblyState& state) {
    const std::string output = fileOfTheRunThatIs(state, 1);
    const std::string error = fileOfTheRunThatIs(state, 2);
    if (output.empty() && error.empty()) return;
    const EnvironmentError refusal(output.empty() ? "standard error" : "standard output", "cannot write",
                                   output.empty() ? error : output);
    if (error.empty()) throw refusal;
    if (output.empty()) {
        state.console().writeUtf8(displayName(std::string("pellux: ") + refusal.what()));
        state.console().writeLineEnd();
    }
    throw RunStopped{2, 0};
}

// Before anything is written: no output may be the source, nor one file
// with another output (a character device such as /dev/null excepted), nor
// one that the file system would refuse (see FileSystem::checkWritable).
void refuseUnsafeOutputs(AssemblyState& state) {
    FileSystem& fileSystem = state.platform.files;
    const Files& files = state.files;
    std::vector<const std::string*> outputs = {&files.listingPath, &files.hexPath, &files.crefPath};
    for (const std::string* path :
         {&files.htmlPath, &files.binImage.path, &files.comProgram.path, &files.symbolFile.path})
        if (!path->empty()) outputs.push_back(path);
    const std::size_t count = outputs.size();
    std::vector<FileIdentity> identities(count);
    std::vector<bool> exists(count);
    std::vector<std::string> resolved(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& path = *outputs[i];
        exists[i] = fileSystem.identify(path, identities[i]);
        if (exists[i] && identities[i] == files.sourceIdentity)
            throw EnvironmentError(path, "cannot create", "it is the source file " + files.sourcePath);
        fileSystem.checkWritable(path);
        resolved[i] = fileSystem.resolvedName(path);
        for (std::size_t earlier = 0; earlier < i; ++earlier) {
            const bool same = exists[i] && exists[earlier]
                                  ? identities[i] == identities[earlier] && !identities[i].characterDevice
                                  : resolved[i] == resolved[earlier];
            if (same) throw EnvironmentError(path, "cannot create", "it is the same file as " + *outputs[earlier]);
        }
    }
}

// Opens the source under the names that sourceCandidates gives, in order.
// Returns false when none exists.
bool openSource(AssemblyState& state, const std::string& argument) {
    Files& files = state.files;
    const std::string& folder = state.options.outputDirectory;
    for (const SourceCandidate& candidate : sourceCandidates(argument)) {
        OpenedSource opened = state.platform.files.openForReading(candidate.path);
        if (opened.outcome == OpenOutcome::NotFound) continue;
        if (opened.outcome == OpenOutcome::Failed) throw EnvironmentError(candidate.path, "cannot open", opened.reason);
        // Pass 2 reads the source again: a pipe or a device cannot be.
        if (opened.outcome == OpenOutcome::NotRegular)
            throw EnvironmentError(candidate.path, "cannot assemble", "not a regular file");
        files.sourcePath = candidate.path;
        files.sourceIdentity = opened.identity;
        files.sourceFile = std::make_unique<SourceFile>(std::move(opened.source), candidate.path);
        const std::string stem = folder.empty() ? candidate.stem : stemInFolder(folder, candidate.stem);
        files.listingPath = outputName(stem, candidate.path, ".LST");
        files.hexPath = outputName(stem, candidate.path, ".HEX");
        files.crefPath = outputName(stem, candidate.path, ".CRF");
        if (state.options.htmlListing) files.htmlPath = outputName(stem, candidate.path, ".HTML");
        nameExtraOutputs(state, stem, candidate.path);
        return true;
    }
    return false;
}

// A line with a name from outside the program, shown safely.
void showNameLine(Console& console, const char* before, const std::string& name, const char* after) {
    console.writeText(before);
    console.writeUtf8(displayName(name));
    console.writeText(after);
    console.writeLineEnd();
}

// The way out after a failure or a stop: the outputs abandoned, the status
// row brought up to date and the console's text sent.
void endEarly(AssemblyState& state) {
    abandonOutputs(state.files);
    try {
        drawPendingStatusLine(state);
    } catch (...) {
        // The console cannot be written either; the report still goes out.
    }
    state.console().flush();
}

// The HTML page, with the warnings when they were asked for.
void writeHtmlPageOf(AssemblyState& state) {
    const HtmlPageFacts facts{state.files.sourceName, state.run.errorCount, state.run.totalBytes,
                              state.warnings ? &state.files.htmlListing->warnings() : nullptr};
    writeHtmlPage(*state.files.htmlListing, state.symbols, facts, *state.files.htmlFile);
}

}  // namespace

void showBanner(AssemblyState& state) {
    Console& console = state.console();
    console.clearScreen();
    console.moveCursor(1, 1);
    console.hideCursor();
    if (state.options.quiet) return;
    frameRow(console, kTopLeft, kHorizontal, kTopRight);
    boxRow(console, 24, "8080/8085 Assembler version " + state.settings.version);
    boxRow(console);
    boxRow(console, 25, "Cross-Assembler for the IBM PC");
    boxRow(console);
    for (const BannerText& credit : kCredits) boxRow(console, credit.column, credit.text);
    boxRow(console);
    console.tabTo(12);
    console.writeText(std::string(1, kVertical) + kFooterCredit + std::string(1, kVertical));
    console.writeLineEnd();
    frameRow(console, kBottomLeft, kHorizontal, kBottomRight);
}

void prepareOutputFiles(AssemblyState& state) {
    Console& console = state.console();
    Files& files = state.files;
    files.listingName = files.baseName + ".LST";
    files.hexName = files.baseName + ".HEX";
    files.crefName = files.baseName + ".CRF";
    files.binImage.name = files.baseName + ".BIN";
    files.comProgram.name = files.baseName + ".COM";
    files.symbolFile.name = files.baseName + ".SYM";
    if (state.options.htmlListing) {
        files.htmlName = files.baseName + ".HTML";
        files.htmlListing = std::make_unique<HtmlListing>(state.symbols, state.line, state.run,
                                                          static_cast<std::size_t>(state.settings.lineWidth - 20));
    }
    if (!state.options.quiet) {
        console.writeLineEnd();
        console.tabTo(12);
        showNameLine(console, "Name of the listing file is *", files.listingName, "*");
        console.tabTo(12);
        showNameLine(console, "Name of the object file is *", files.hexName, "*");
        console.tabTo(12);
        showNameLine(console, "Name of cross-ref file is *", files.crefName, "* (if selected)");
        if (state.options.htmlListing) {
            console.tabTo(12);  // under the other names
            showNameLine(console, "Name of the HTML listing is *", files.htmlName, "*");
        }
        for (const auto& [output, text] : {std::pair{&files.binImage, "Name of the binary image is *"},
                                           std::pair{&files.comProgram, "Name of the CP/M program is *"},
                                           std::pair{&files.symbolFile, "Name of the symbol file is *"}}) {
            if (output->path.empty()) continue;
            console.tabTo(12);
            showNameLine(console, text, output->name, "*");
        }
    }
    console.flush();
    files.crefEnabled = false;
    // In watch mode the listing, like the HEX file, is put in place when the
    // run completes, so that a stopped run leaves the one before.
    FileSystem& fileSystem = state.platform.files;
    files.listingFile = std::make_unique<TextFile>(state.options.watch ? fileSystem.createReplacing(files.listingPath)
                                                                       : fileSystem.createForWriting(files.listingPath),
                                                   files.listingPath);
    loadRegisterSymbols(state.symbols, state.settings.maxSymbols);
}

void reportMissingSource(AssemblyState& state) {
    Console& console = state.console();
    const Settings& settings = state.settings;
    if (!console.screenMode() || !console.hasKeyboard()) {
        console.flush();
        state.platform.standardError.writeLine(displayName(state.files.sourceName) + " not found.");
        return;
    }
    console.setColours(settings.statusForeground, settings.statusBackground);
    console.beep();
    console.writeUtf8(displayName(state.files.sourceName));
    console.writeText(" not found.  Press <Esc> to exit...");
    console.flush();
    console.waitKey();
    if (int signal = state.platform.pendingStopSignal()) throw stopBySignal(signal);
    console.moveCursorInRow(1);
    console.setColours(settings.normalForeground, settings.normalBackground);
    console.tabTo(80);
    console.flush();
}

RunOutcome runAssembler(const std::vector<std::string>& sources, const RunOptions& options, Platform& platform) {
    AssemblyState state(platform, options);
    return runAssembler(sources, state);
}

namespace {

// The extended language dumps the names in full, in columns as wide as
// the longest (and never narrower than the classic ones).
std::size_t longestName(const SymbolTable& table) {
    std::size_t longest = 6;
    for (int row = 1; row <= table.symbolCount; ++row)
        longest = std::max(longest, table.symbolNames[static_cast<std::size_t>(row)].size());
    return longest;
}

}  // namespace

RunOutcome runAssembler(const std::vector<std::string>& sources, AssemblyState& state, const LineObserver& observer) {
    Platform& platform = state.platform;
    const RunOptions& options = state.options;
    Console& console = platform.console;
    Settings& settings = state.settings;
    RunOutcome outcome;
    try {
        console.setTextMode();
        console.setColours(settings.normalForeground, settings.normalBackground);
        console.reserveStatusRow();
        settings.title = "ZOT  8080/8085  CROSS-ASSEMBLER  v" + settings.version + "kvt";
        const std::string argument = sources.size() == 1 ? withoutLeadingBlanks(sources[0]) : std::string();
        if (argument.empty()) {
            showBanner(state);
            console.writeText(kUsageText);
            console.writeLineEnd();
            console.flush();
            outcome.exitStatus = 2;
            return outcome;
        }
        const NameStem names = formNames(argument);
        Files& files = state.files;
        files.sourceName = names.sourceName;
        files.baseName = options.outputDirectory.empty()
                             ? names.baseName
                             : upperCased(stemInFolder(options.outputDirectory, names.baseName));
        // The source is looked for before the banner is drawn, so that a
        // console that is the source is refused before it gets a byte; a
        // failure to open it is reported after the banner, as before.
        std::exception_ptr openFailure;
        bool found = false;
        try {
            found = openSource(state, argument);
        } catch (const EnvironmentError&) {
            openFailure = std::current_exception();
        }
        if (found) {
            files.inputs = {files.sourcePath};
        } else {
            for (const SourceCandidate& candidate : sourceCandidates(argument)) files.inputs.push_back(candidate.path);
        }
        if (found) refuseStreamsThatAreFilesOfTheRun(state);
        showBanner(state);
        if (openFailure) std::rethrow_exception(openFailure);
        if (!found) {
            outcome.inputs = files.inputs;
            reportMissingSource(state);
            outcome.exitStatus = 2;
            return outcome;
        }
        refuseUnsafeOutputs(state);
        // A watch keeps the outputs of the last run that completed.
        if (options.watch)
            removeStaleTemporariesOfOutputs(files, platform.files);
        else
            claimOutputs(files, platform.files);
        if (sourceHoldsNoLine(state))
            throw EnvironmentError(files.sourcePath, "cannot assemble", "the file holds no line");

        prepareOutputFiles(state);
        if (options.warnings || options.fatalWarnings) state.warnings = std::make_unique<RunWarnings>();
        if (options.extended) {
            runExtendedPasses(state, observer);
        } else {
            runPass1(state, observer);
            runPass2(state, observer);
        }
        Listing listing = listingOf(state);
        writeSummary(listing, console, state.run, state.symbols, settings.lineWidth, options.quiet,
                     options.extended ? longestName(state.symbols) : 6);
        if (files.htmlListing) writeHtmlPageOf(state);
        const bool imageWithheld = finishExtraOutputs(state);
        closeAllFiles(files);
        // The console text first: a reader that went away (death by
        // SIGPIPE) or a stop before the outputs are in place leaves none.
        if (!options.quiet) announceCompletion(console);
        console.flush();
        if (platform.holdSignalsUntilExit) platform.holdSignalsUntilExit();
        checkStopSignal(state);
        completeOutputs(files);
        const bool failedByWarnings = options.fatalWarnings && state.warnings->lines.count() > 0;
        outcome.exitStatus = state.run.errorCount > 0 || failedByWarnings || imageWithheld ? 1 : 0;
    } catch (const EnvironmentError& failure) {
        endEarly(state);
        // A save in the middle (the source changed between the passes) makes
        // the failure moot: the run starts again.
        if (platform.watchedFiles != nullptr && platform.watchedFiles->saved())
            outcome.superseded = true;
        else
            platform.standardError.writeLine("pellux: " + displayName(failure.what()));
        outcome.exitStatus = 2;
    } catch (const SourceSaved&) {
        endEarly(state);
        outcome.superseded = true;
        outcome.exitStatus = 2;
    } catch (const RunStopped& stop) {
        endEarly(state);
        outcome.exitStatus = stop.exitStatus;
        outcome.signal = stop.signal;
    } catch (const std::bad_alloc&) {
        // What was built for the run is gone with the stack; the files keep
        // what was written.
        endEarly(state);
        platform.standardError.writeLine("pellux: out of memory");
        outcome.exitStatus = 2;
    }
    outcome.inputs = state.files.inputs;
    return outcome;
}

}  // namespace pellux
