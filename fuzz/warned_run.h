#pragma once
// What -W may change of a run, shared by the fuzz targets: standard error,
// where each added line is a warning on a line of one of the inputs, and
// the page, which lists the warnings and must be clean too.
#include <cctype>
#include <string>
#include <vector>

#include "output_agreement.h"
#include "run_in_memory.h"

namespace pellux::fuzzing {

// "" or what else the warnings changed.
inline std::string checkWarnedRun(const pellux::testing::MemoryRun& run, const pellux::testing::MemoryRun& warned,
                                  const std::vector<std::string>& inputs) {
    namespace check = pellux::agreement;
    auto pageOf = [](const pellux::testing::MemoryRun& r) {
        const auto at = r.files.files.find("prog.html");
        return at == r.files.files.end() ? std::string() : at->second;
    };
    if (std::string fault = check::checkHtmlPage(pageOf(warned)); !fault.empty()) return "with warnings: " + fault;
    auto withoutPage = [](const pellux::testing::MemoryRun& r) {
        auto files = r.files.files;
        files.erase("prog.html");
        return files;
    };
    if (withoutPage(warned) != withoutPage(run)) return "the warnings changed an output file";
    if (warned.consoleText.text != run.consoleText.text) return "the warnings changed the console";
    if (warned.outcome.exitStatus != run.outcome.exitStatus) return "the warnings changed the exit status";
    if (std::string fault = check::checkShownText(warned.standardError, "standard error"); !fault.empty()) return fault;
    // A warning's line is INPUT:LINE[:COLUMN]: warning: ..., and the note
    // lines behind it (the macro call) belong to it; the message itself may
    // hold ": warning: " (a file name, a source text).
    auto headed = [&inputs](const std::string& line, const std::string& kind) {
        for (const std::string& input : inputs) {
            if (line.rfind(input + ":", 0) != 0) continue;
            std::size_t at = input.size() + 1;
            for (int number = 0; number < 2 && at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]));
                 ++number) {
                while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
                if (line.compare(at, kind.size() + 2, ": " + kind) == 0) return true;
                if (at < line.size() && line[at] == ':') ++at;
            }
        }
        return false;
    };
    std::string others;
    bool inWarning = false;
    for (std::size_t start = 0, end; (end = warned.standardError.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string line = warned.standardError.substr(start, end - start + 1);
        inWarning = headed(line, "warning: ") || (inWarning && headed(line, "note: "));
        if (!inWarning) others += line;
    }
    if (others != run.standardError) return "the warnings changed the error lines";
    return "";
}

}  // namespace pellux::fuzzing
