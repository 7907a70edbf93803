#include "driver/startup.h"

#include "files/environment_error.h"
#include "files/file_names.h"
#include "driver/pass_driver.h"
#include "encoding/opcode_table.h"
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

void refuseToOverwriteSource(AssemblyState& state) {
    const Files& files = state.files;
    for (const std::string* path : {&files.listingPath, &files.hexPath, &files.crefPath}) {
        FileIdentity identity;
        if (state.platform.files.identify(*path, identity) && identity == files.sourceIdentity)
            throw EnvironmentError(*path, "cannot create", "it is the source file " + files.sourcePath);
    }
}

// Opens the source under the typed name, then under the upper-cased one.
// Returns false when neither exists.
bool openSource(AssemblyState& state, const std::string& argument) {
    Files& files = state.files;
    const std::size_t dot = countedDot(argument);
    const bool addExtension = dot == std::string::npos;
    const std::string typedStem = addExtension ? argument : argument.substr(0, dot);
    const std::string upperStem = upperCased(typedStem);
    struct Candidate {
        std::string path;
        std::string stem;
    };
    const Candidate candidates[] = {
        {addExtension ? withExtension(argument, ".ASM") : argument, typedStem},
        {files.sourceName, upperStem},
    };
    for (const Candidate& candidate : candidates) {
        OpenedSource opened = state.platform.files.openForReading(candidate.path);
        if (opened.outcome == OpenOutcome::NotFound) continue;
        if (opened.outcome == OpenOutcome::Failed) throw EnvironmentError(candidate.path, "cannot open", opened.reason);
        files.sourcePath = candidate.path;
        files.sourceIdentity = opened.identity;
        files.sourceFile = std::make_unique<SourceFile>(std::move(opened.source), candidate.path);
        files.listingPath = withExtension(candidate.stem, ".LST");
        files.hexPath = withExtension(candidate.stem, ".HEX");
        files.crefPath = withExtension(candidate.stem, ".CRF");
        return true;
    }
    return false;
}

void closeQuietly(Files& files) {
    files.sourceFile.reset();
    for (auto* file : {&files.listingFile, &files.hexFile, &files.crefFile})
        if (*file) (*file)->closeQuietly();
}

}  // namespace

void closeAllFiles(Files& files) {
    files.sourceFile.reset();
    for (auto* file : {&files.listingFile, &files.hexFile, &files.crefFile}) {
        if (*file) (*file)->close();
    }
}

void showBanner(AssemblyState& state) {
    Console& console = state.console();
    console.clearScreen();
    console.moveCursor(1, 1);
    console.hideCursor();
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
    console.writeLineEnd();
    console.tabTo(12);
    console.writeText("Name of the listing file is *" + files.listingName + "*");
    console.writeLineEnd();
    files.hexName = files.baseName + ".HEX";
    console.tabTo(12);
    console.writeText("Name of the object file is *" + files.hexName + "*");
    console.writeLineEnd();
    files.crefName = files.baseName + ".CRF";
    console.tabTo(12);
    console.writeText("Name of cross-ref file is *" + files.crefName + "* (if selected)");
    console.writeLineEnd();
    console.flush();
    files.crefEnabled = false;
    files.listingFile = std::make_unique<TextFile>(state.platform.files.createForWriting(files.listingPath),
                                                   files.listingPath);
    loadRegisterSymbols(state.symbols, state.settings.maxSymbols);
    loadOpcodeTable(state.opcodes);
}

void reportMissingSource(AssemblyState& state) {
    Console& console = state.console();
    const Settings& settings = state.settings;
    if (!console.screenMode() || !console.hasKeyboard()) {
        console.flush();
        state.platform.reportToStandardError(state.files.sourceName + " not found.");
        return;
    }
    console.setColours(settings.statusForeground, settings.statusBackground);
    console.beep();
    console.writeText(state.files.sourceName + " not found.  Press <Esc> to exit...");
    console.flush();
    console.waitKey();
    if (int signal = state.platform.pendingStopSignal()) throw RunStopped{128 + signal, signal};
    console.moveCursorInRow(1);
    console.setColours(settings.normalForeground, settings.normalBackground);
    console.tabTo(80);
    console.flush();
}

RunOutcome runAssembler(const std::vector<std::string>& arguments, Platform& platform) {
    AssemblyState state(platform);
    return runAssembler(arguments, state);
}

RunOutcome runAssembler(const std::vector<std::string>& arguments, AssemblyState& state, const LineObserver& observer) {
    Platform& platform = state.platform;
    Console& console = platform.console;
    Settings& settings = state.settings;
    RunOutcome outcome;
    try {
        console.setTextMode();
        console.setColours(settings.normalForeground, settings.normalBackground);
        console.reserveStatusRow();
        settings.title = "ZOT  8080/8085  CROSS-ASSEMBLER  v" + settings.version + "kvt";
        showBanner(state);

        const std::string argument = arguments.size() == 1 ? withoutLeadingBlanks(arguments[0]) : std::string();
        if (argument.empty()) {
            console.writeText(kUsageText);
            console.writeLineEnd();
            console.flush();
            outcome.exitStatus = 2;
            return outcome;
        }
        state.files.typedName = argument;
        const NameStem names = formNames(argument);
        state.files.sourceName = names.sourceName;
        state.files.baseName = names.baseName;
        if (!openSource(state, argument)) {
            reportMissingSource(state);
            outcome.exitStatus = 2;
            return outcome;
        }
        if (state.files.sourceFile->atEnd())
            throw EnvironmentError(state.files.sourcePath, "cannot assemble", "the file holds no line");
        refuseToOverwriteSource(state);

        prepareOutputFiles(state);
        runPass1(state, observer);
        runPass2(state, observer);
        Listing listing = listingOf(state);
        writeSummary(listing, console, state.run, state.symbols, settings.lineWidth);
        closeAllFiles(state.files);
        announceCompletion(console);
        outcome.exitStatus = state.run.errorCount > 0 ? 1 : 0;
    } catch (const EnvironmentError& failure) {
        closeQuietly(state.files);
        console.flush();
        platform.reportToStandardError(std::string("pellux: ") + failure.what());
        outcome.exitStatus = 2;
    } catch (const RunStopped& stop) {
        closeQuietly(state.files);
        console.flush();
        outcome.exitStatus = stop.exitStatus;
        outcome.signal = stop.signal;
    }
    return outcome;
}

}  // namespace pellux
