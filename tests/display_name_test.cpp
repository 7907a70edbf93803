// Names from outside the program (file names, arguments) on the console and
// on standard error: printable UTF-8 as it is, controls and bytes that are
// not UTF-8 as \xNN, never raw.
#include <gtest/gtest.h>

#include "console/display_name.h"
#include "run_in_memory.h"

namespace {

using pellux::displayName;
using pellux::testing::MemoryRun;

TEST(DisplayName, PrintableUtf8AsItIsAllElseEscaped) {
    struct Case {
        std::string bytes, shown;
    };
    const Case cases[] = {
        {"prog.asm", "prog.asm"},
        {"h\xC3\xA9llo w\xC3\xB6rld", "h\xC3\xA9llo w\xC3\xB6rld"},        // é, ö
        {"\xE2\x95\x94\xF0\x9F\x98\x80", "\xE2\x95\x94\xF0\x9F\x98\x80"},  // three and four bytes
        {"a\x1B]0;owned\x07z", "a\\x1B]0;owned\\x07z"},                    // C0: a window title
        {"tab\there\x7F", "tab\\x09here\\x7F"},                            // C0 and DEL
        {"\xC2\x9B"
         "2J",
         "\\xC2\\x9B2J"},  // C1 (CSI) in UTF-8
        {"\x9B"
         "2J",
         "\\x9B2J"},                                   // a lone C1 byte
        {"\xC3(", "\\xC3("},                           // cut sequence
        {"\xC0\xAF", "\\xC0\\xAF"},                    // overlong
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
        {"\xFF\xE9", "\\xFF\\xE9"},                    // Latin-1 bytes
        {"\xE2\x82", "\\xE2\\x82"},                    // cut at the end
    };
    for (const Case& c : cases) EXPECT_EQ(displayName(c.bytes), c.shown) << c.shown;
}

TEST(DisplayName, NamesOnTheConsoleAndInReports) {
    MemoryRun run;
    run.files.files["h\xC3\xA9llo w\xC3\xB6rld.asm"] = "        FOO\r\n        END\r\n";
    run.options.gnuErrors = true;
    run.run({"h\xC3\xA9llo w\xC3\xB6rld"});
    EXPECT_NE(run.consoleText.text.find("Name of the listing file is *H\xC3\xA9LLO W\xC3\xB6RLD.LST*"),
              std::string::npos)
        << run.consoleText.text;
    EXPECT_NE(run.standardError.find("h\xC3\xA9llo w\xC3\xB6rld.asm:1: error:"), std::string::npos)
        << run.standardError;

    // The warnings name the source as the errors do.
    MemoryRun warned;
    warned.files.files["x\x1B[2J.asm"] = "        MOV     A,B,C\r\n        END\r\n";
    warned.options.warnings = true;
    warned.run({"x\x1B[2J"});
    EXPECT_NE(warned.standardError.find("x\\x1B[2J.asm:1: warning:"), std::string::npos) << warned.standardError;
    EXPECT_EQ(warned.standardError.find('\x1B'), std::string::npos);

    MemoryRun hostile;
    hostile.run({"x\x1B]0;owned\x07"});
    EXPECT_EQ(hostile.outcome.exitStatus, 2);
    EXPECT_EQ(hostile.standardError, "X\\x1B]0;OWNED\\x07.ASM not found.\n");
    EXPECT_EQ(hostile.consoleText.text.find('\x1B'), std::string::npos);
}

}  // namespace
