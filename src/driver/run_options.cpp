/*
 * Turns the program's arguments into a CommandLine: options to run with, a help or version text to
 * print, or a usage error. One loop sorts each argument into sources, folders, image and symbol
 * options or plain switches, and stops at the first wrong one. Options are checked against each
 * other only after the loop, so an option may come before the one it depends on. Nothing is
 * printed or opened here; the result carries the text and the exit status back to the caller.
 */
#include "driver/run_options.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "console/display_name.h"
#include "core/version.h"
#include "driver/startup.h"
#include "output/text_forms.h"

namespace pellux {

namespace {

// Nothing ties this text to the parsing below: an option added or changed there has to be changed
// here by hand.
constexpr const char* kOptionsHelp =
    "Usage:  PELLUX  filename[.ASM]\n"
    "\n"
    "Assembles an 8080/8085 source into a listing (.LST), Intel HEX records\n"
    "(.HEX) and, when line 1 carries the label $CREF, a cross-reference file\n"
    "(.CRF), beside the source.\n"
    "\n"
    "Options:\n"
    "  --gnu-errors          also write each error to standard error as\n"
    "                        SOURCE:LINE: error: MESSAGE (the file opened and\n"
    "                        the line in it)\n"
    "  --html                also write the listing as an HTML page (.html)\n"
    "                        with links, the symbol table and a memory map\n"
    "  --bin                 also write a raw image (.BIN): the bytes from the\n"
    "                        lowest address written to the highest\n"
    "  --bin-start=ADDR      start the image at ADDR (a ROM at 0F800H)\n"
    "  --bin-size=SIZE       make the image SIZE bytes (2048, 800H or 2K)\n"
    "  --bin-fill=BYTE       fill the gaps of .BIN and .COM with BYTE (00H)\n"
    "  --com                 also write a CP/M program (.COM), the image from 0100H\n"
    "  --sym[=by-name|by-address]\n"
    "                        also write a symbol file (.SYM), NAME EQU 0F800H,\n"
    "                        sorted by name (the default) or by address\n"
    "  --sym-colons          the same with NAME: EQU 0F800H\n"
    "  -x, --extended        assemble the extended language: expressions with\n"
    "                        precedence, INCLUDE, IF/ELSE/ENDIF, SET, forward\n"
    "                        names settled over passes (EXTENDED LANGUAGE in\n"
    "                        the manual)\n"
    "  -I DIR                with -x: also look for included files in DIR\n"
    "  --hide-unassembled    with -x: leave the lines that a false IF keeps from\n"
    "                        being assembled out of the listing\n"
    "  --macro-code-only     with -x: of the lines a macro expands, list only\n"
    "                        those that give bytes\n"
    "  -W, --warnings        also write a warning, SOURCE:LINE: warning: MESSAGE,\n"
    "                        for each line taken silently in a way most likely\n"
    "                        not meant (WARNINGS in the manual); the outputs\n"
    "                        do not change\n"
    "  --fatal-warnings, -Werror\n"
    "                        the same, and end with status 1 after a warning\n"
    "  -o, --output-dir DIR  write the files into DIR (which must exist)\n"
    "  -q, --quiet           plain text even on a terminal: nothing on standard\n"
    "                        output, each error once on standard error as\n"
    "                        SOURCE:LINE: error: MESSAGE\n"
    "  --watch               assemble, then again after each save of the\n"
    "                        source, one line a run, until Ctrl-C; the outputs\n"
    "                        of the last complete run stay\n"
    "  -h, --help            show this text and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "Exit status: 0 no errors, 1 errors reported (or warnings, with\n"
    "--fatal-warnings, or an image that cannot be made), 2 nothing assembled,\n"
    "130 aborted with Esc; --watch ends by the signal that stopped it (130\n"
    "after Ctrl-C).\n";

// The prefixes keep their '=', so they match only the form with a value, and their size is where
// that value starts. "--bin-size 2K" as two arguments therefore ends as an unknown option.
constexpr std::string_view kOutputDirEquals = "--output-dir=";
constexpr std::string_view kBinStartEquals = "--bin-start=";
constexpr std::string_view kBinFillEquals = "--bin-fill=";
constexpr std::string_view kBinSizeEquals = "--bin-size=";
constexpr std::string_view kSymEquals = "--sym=";

CommandLine finished(CommandLine line, CommandAction action, std::string output) {
    line.action = action;
    line.output = std::move(output);
    return line;
}

// Takes the line over with whatever was collected so far; the action is what tells the caller not
// to run with those options.
CommandLine usageError(CommandLine line, const std::string& problem) {
    line.action = CommandAction::UsageError;
    line.errorLines = {"pellux: " + problem, kUsageText};
    line.exitStatus = 2;
    return line;
}

// Sets the flag that a plain switch stands for; false if it is none.
bool takeSwitch(const std::string& argument, RunOptions& options) {
    // Each switch only picks a flag to set, so giving one twice changes nothing and no switch can
    // turn another off. --fatal-warnings sets fatalWarnings alone and leaves options.warnings as
    // it was.
    bool* flag = nullptr;
    if (argument == "--gnu-errors")
        flag = &options.gnuErrors;
    else if (argument == "--html")
        flag = &options.htmlListing;
    else if (argument == "--bin")
        flag = &options.binImage;
    else if (argument == "--com")
        flag = &options.comProgram;
    else if (argument == "-q" || argument == "--quiet")
        flag = &options.quiet;
    else if (argument == "-W" || argument == "--warnings")
        flag = &options.warnings;
    else if (argument == "--fatal-warnings" || argument == "-Werror")
        flag = &options.fatalWarnings;
    else if (argument == "--watch")
        flag = &options.watch;
    else if (argument == "-x" || argument == "--extended")
        flag = &options.extended;
    else if (argument == "--hide-unassembled")
        flag = &options.hideUnassembled;
    else if (argument == "--macro-code-only")
        flag = &options.macroCodeOnly;
    if (flag == nullptr) return false;
    *flag = true;
    return true;
}

// A number as the source writes it (255, 0FFH) or as C does (0xFF), up to
// limit; a size may also count kilobytes (2K). Nothing for any other text.
std::optional<std::uint32_t> numberUpTo(std::string_view text, std::uint32_t limit, bool kilobytes = false) {
    if (kilobytes && text.size() > 1 && (text.back() == 'K' || text.back() == 'k')) {
        // The limit is divided as well, so the product cannot pass it: with 65536 the count may be
        // at most 64, and 64K gives 65536 while 65K gives nothing. The inner call does not allow a
        // K, so 2KK is refused.
        const std::optional<std::uint32_t> count = numberUpTo(text.substr(0, text.size() - 1), limit / 1024);
        if (!count) return std::nullopt;
        return *count * 1024;
    }
    unsigned base = 10;
    // The size test keeps a lone H from becoming an empty number. The suffix is looked at before
    // the 0x prefix, so 0xFFH loses its H and then fails at the x.
    if (text.size() > 1 && (text.back() == 'H' || text.back() == 'h')) {
        base = 16;
        text.remove_suffix(1);
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    // Reached with an empty value, as in "--bin-fill=", and with a bare 0x, whose prefix was just
    // removed.
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else
            return std::nullopt;
        value = value * base + digit;
        // Checked after each digit, not at the end, so value cannot wrap round however long the
        // text is: it is at most limit before the next multiplication. With a limit of 255, 0FFH
        // goes 0, 15, 255 and passes, while 256 goes 2, 25, 256 and is refused.
        if (value > limit) return std::nullopt;
    }
    return value;
}

// The option NAME=VALUE that takes a number up to limit; false with the
// usage error when the value is none.
bool takeNumber(const std::string& argument, std::string_view prefix, std::uint32_t limit, std::uint32_t& value,
                std::string& problem) {
    // Only the size option may count in K, and only there is 0 refused; the prefix tells which
    // option this is.
    const bool size = prefix == kBinSizeEquals;
    const std::optional<std::uint32_t> number =
        numberUpTo(std::string_view(argument).substr(prefix.size()), limit, size);
    if (!number || (size && *number == 0)) {
        const char* wanted = size            ? "a size, 1 to 65536, 10000H or 64K"
                             : limit == 0xFF ? "a byte, 0 to 255 or 0FFH"
                                             : "an address, 0 to 65535 or 0FFFFH";
        // The option is named without the '=' that ends its prefix. The value is whatever the user
        // typed, so it goes through displayName before it is shown.
        problem = "option " + std::string(prefix.substr(0, prefix.size() - 1)) + " needs " + wanted + ", not " +
                  displayName(argument.substr(prefix.size()));
        return false;
    }
    value = *number;
    return true;
}

// The options of the images and the symbol file; false if the argument is
// none of them, and a usage error in problem when its value is wrong.
bool takeImageOption(const std::string& argument, RunOptions& options, bool& fillGiven, std::string& problem) {
    // True means that the argument was one of these options, not that its value was good. The
    // caller has to look at problem as well, which stays empty when the value was taken.
    std::uint32_t value = 0;
    if (argument.starts_with(kBinStartEquals)) {
        if (takeNumber(argument, kBinStartEquals, 0xFFFF, value, problem))
            options.binLayout.start = static_cast<std::uint16_t>(value);
    } else if (argument.starts_with(kBinSizeEquals)) {
        if (takeNumber(argument, kBinSizeEquals, 0x10000, value, problem)) options.binLayout.size = value;
    } else if (argument.starts_with(kBinFillEquals)) {
        if (takeNumber(argument, kBinFillEquals, 0xFF, value, problem))
            options.binLayout.fill = static_cast<std::uint8_t>(value);
        // Remembered apart from the value, so that the check after the loop also catches a fill of
        // 00H given without an image to fill.
        fillGiven = true;
    } else if (argument == "--sym" || argument == "--sym-colons") {
        // A form that is already there is kept, so the symbol options add up in either order:
        // --sym=by-address with --sym-colons gives colons and the order by address. A plain --sym
        // after them resets neither.
        if (!options.symbolFile) options.symbolFile = SymbolFileForm{};
        if (argument == "--sym-colons") options.symbolFile->colons = true;
    } else if (argument.starts_with(kSymEquals)) {
        const std::string order = argument.substr(kSymEquals.size());
        if (order != "by-name" && order != "by-address") {
            problem = "option --sym takes by-name or by-address, not " + displayName(order);
        } else {
            if (!options.symbolFile) options.symbolFile = SymbolFileForm{};
            options.symbolFile->order = order == "by-name" ? SymbolOrder::ByName : SymbolOrder::ByAddress;
        }
    } else {
        return false;
    }
    return true;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    RunOptions& options = line.options;
    bool optionsEnded = false;
    bool fillGiven = false;
    std::string problem;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An empty argument and a lone "-" count as sources, and after "--" so does everything
        // else, even a second "--". The test for empty has to come before argument[0]. How many
        // sources were given is not checked here.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            line.sources.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            // Returns at once, so what follows is not looked at: "--help --bogus" shows the help,
            // while "--bogus --help" has already ended as a usage error.
            return finished(std::move(line), CommandAction::ShowHelp, kOptionsHelp);
        } else if (argument == "--version") {
            return finished(std::move(line), CommandAction::ShowVersion, std::string("pellux ") + kVersion + "\n");
        } else if (argument == "-o" || argument == "--output-dir") {
            // The next argument is the folder, even one that starts with '-'.
            if (i + 1 == arguments.size() || arguments[i + 1].empty())
                return usageError(std::move(line), "option " + argument + " needs a folder");
            // Stepping i keeps the folder from being read again as an argument of its own. A later
            // -o replaces this folder, while -I folders are collected in the order given.
            options.outputDirectory = arguments[++i];
        } else if (argument.starts_with(kOutputDirEquals) || (argument.starts_with("-o") && argument.size() > 2)) {
            // The second character tells the forms apart: 'o' in -oDIR, '-' in --output-dir=DIR.
            // Only the long form can leave the folder empty, since -oDIR needs more than two
            // characters to get here.
            options.outputDirectory = argument.substr(argument[1] == 'o' ? 2 : kOutputDirEquals.size());
            if (options.outputDirectory.empty())
                return usageError(std::move(line), "option --output-dir needs a folder");
        } else if (argument == "-I") {
            if (i + 1 == arguments.size() || arguments[i + 1].empty())
                return usageError(std::move(line), "option -I needs a folder");
            options.includeFolders.push_back(arguments[++i]);
        } else if (argument.starts_with("-I") && argument.size() > 2) {
            options.includeFolders.push_back(argument.substr(2));
        } else if (takeImageOption(argument, options, fillGiven, problem)) {
            // Has to be asked before takeSwitch gets its turn: a known option with a bad value
            // should be reported with its own message, not as unknown.
            if (!problem.empty()) return usageError(std::move(line), problem);
        } else if (!takeSwitch(argument, options)) {
            return usageError(std::move(line), "unknown option " + displayName(argument));
        }
    }
    // The layout of an image that is not asked for would be lost silently.
    const BinaryLayout& layout = options.binLayout;
    // --com does not satisfy this check or the next one: start and size need --bin itself.
    if (layout.start && !options.binImage) return usageError(std::move(line), "option --bin-start needs --bin");
    if (layout.size && !options.binImage) return usageError(std::move(line), "option --bin-size needs --bin");
    // The sum is the address just after the image, so 10000H itself is allowed: 0F800H with 2K
    // ends exactly at 0FFFFH, and one byte more is refused. Without both options there is nothing
    // to add up here.
    if (layout.start && layout.size && *layout.start + *layout.size > 0x10000)
        return usageError(std::move(line), "an image of --bin-size=" + std::to_string(*layout.size) +
                                               " bytes from --bin-start=" + hexConstant(*layout.start) +
                                               " runs past 0FFFFH");
    if (!options.includeFolders.empty() && !options.extended) return usageError(std::move(line), "option -I needs -x");
    if (options.hideUnassembled && !options.extended)
        return usageError(std::move(line), "option --hide-unassembled needs -x");
    if (options.macroCodeOnly && !options.extended)
        return usageError(std::move(line), "option --macro-code-only needs -x");
    // Unlike start and size, the fill is also used for the .COM file, so either image is enough.
    if (fillGiven && !options.binImage && !options.comProgram)
        return usageError(std::move(line), "option --bin-fill needs --bin or --com");
    return line;
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    // Starts at 1 because argv[0] is the program's name, not an argument.
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return parseCommandLine(arguments);
}

}  // namespace pellux
