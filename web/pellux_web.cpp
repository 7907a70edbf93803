// The assembler for the page: one whole run in memory over the bytes of a
// source, as the command line makes it in batch mode, with what the page
// shows beside the files (the errors and warnings as values, each line's
// address and bytes, the symbols and the memory map) as one JSON text.
// The page's worker calls these C functions; a run's results live in the
// object it returns until pellux_free.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/batch_console.h"
#include "console/cp437.h"
#include "console/line_sink.h"
#include "core/finished_line.h"
#include "core/numeric.h"
#include "driver/assembly_state.h"
#include "driver/listing_date.h"
#include "driver/startup.h"
#include "files/memory_files.h"
#include "output/memory_map.h"

namespace {

using namespace pellux;

// What pellux_part hands out, by number.
enum Part : int {
    FactsPart = 0,
    ListingPart = 1,
    HexPart = 2,
    CrossReferencePart = 3,
    ConsolePart = 4,
    StandardErrorPart = 5,
    LinesPart = 6,
    Parts
};

// The option bits of pellux_run.
constexpr int kWarnings = 1;
constexpr int kExtended = 2;

struct Results {
    std::string parts[Parts];
};

class TextSink final : public ByteSink {
public:
    explicit TextSink(std::string& text) : text_(text) {}
    void write(const char* data, std::size_t size) override { text_.append(data, size); }
    void close() override {}

private:
    std::string& text_;
};

class TextLines final : public LineSink {
public:
    explicit TextLines(std::string& text) : text_(text) {}
    void append(std::string_view piece) override { text_.append(piece); }
    void endLine() override { text_.push_back('\n'); }

private:
    std::string& text_;
};

// A JSON string of source bytes: each byte as the console shows it (code
// page 437), so any byte gives valid UTF-8.
void appendQuoted(std::string& out, std::string_view bytes) {
    std::string glyphs;
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code == '"' || code == '\\') {
            glyphs.push_back('\\');
            glyphs.push_back(byte);
        } else if (code < 0x20 || code == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
            glyphs.append(escaped);
        } else if (code < 0x80) {
            glyphs.push_back(byte);
        } else {
            glyphs.append(cp437Glyph(code));
        }
    }
    out.push_back('"');
    out.append(glyphs);
    out.push_back('"');
}

void appendNumber(std::string& out, std::int64_t value) { out.append(std::to_string(value)); }

class DiagnosticsJson final : public DiagnosticSink {
public:
    std::string text;
    void report(const Diagnostic& diagnostic) override {
        text.append(text.empty() ? "{" : ",{");
        text.append(diagnostic.severity == Severity::Error ? "\"severity\":\"error\"" : "\"severity\":\"warning\"");
        text.append(",\"line\":");
        appendNumber(text, static_cast<std::int64_t>(diagnostic.physicalLine));
        if (diagnostic.columns) {
            text.append(",\"from\":");
            appendNumber(text, diagnostic.columns->first);
            text.append(",\"to\":");
            appendNumber(text, diagnostic.columns->end);
        }
        text.append(",\"message\":");
        appendQuoted(text, diagnostic.message);
        text.push_back('}');
    }
};

// Each line of pass 2 as kLineFields 32-bit numbers, in the order of the
// page's columns: physical line, listing mode, address, value, bytes made,
// the first kShownBytes of them (-1 past the last). Numbers, not JSON: the
// page reads 10,000 lines of them without parsing any text.
constexpr std::size_t kShownBytes = 3;
constexpr std::size_t kLineFields = 5 + kShownBytes;

void appendLine(std::string& out, const FinishedLine& line) {
    std::int32_t fields[kLineFields] = {static_cast<std::int32_t>(line.physicalLine),
                                        static_cast<std::int32_t>(line.mode), lowWord(line.address),
                                        lowWord(line.value), static_cast<std::int32_t>(line.bytes.size())};
    for (std::size_t at = 0; at < kShownBytes; ++at)
        fields[5 + at] = at < line.bytes.size() ? static_cast<std::int32_t>(line.bytes[at]) : -1;
    out.append(reinterpret_cast<const char*>(fields), sizeof fields);
}

std::string factsJson(int status, const std::string& diagnostics, const SymbolTable& symbols, const MemoryMap& map) {
    std::string out = "{\"status\":";
    appendNumber(out, status);
    out.append(",\"diagnostics\":[").append(diagnostics).append("],\"symbols\":[");
    for (std::size_t at = 0; at < symbols.symbolNames.size(); ++at) {
        out.append(at == 0 ? "[" : ",[");
        appendQuoted(out, symbols.symbolNames[at]);
        out.push_back(',');
        appendNumber(out, lowWord(symbols.symbolValues[at]));
        out.push_back(']');
    }
    out.append("],\"memory\":[");
    bool first = true;
    for (const MemoryRange& range : map.ranges()) {
        out.append(first ? "[" : ",[");
        first = false;
        appendNumber(out, range.first);
        out.push_back(',');
        appendNumber(out, range.last);
        out.push_back(',');
        appendNumber(out, static_cast<int>(range.use));
        out.push_back(']');
    }
    out.append("]}");
    return out;
}

// The output the run made with that extension (any case), but the source.
std::string outputOrEmpty(const MemoryFileSystem& files, const std::string& source, std::string_view extension) {
    for (const auto& [name, text] : files.files) {
        if (name == source || name.size() < extension.size()) continue;
        const std::string_view end = std::string_view(name).substr(name.size() - extension.size());
        bool same = true;
        for (std::size_t at = 0; at < end.size(); ++at) same = same && (end[at] | 0x20) == extension[at];
        if (same) return text;
    }
    return {};
}

}  // namespace

extern "C" {

// Assembles size bytes as the file fileName, with the command line's
// argument (both NUL-terminated: "hello.asm" and "hello"). dateSeconds >= 0
// fixes the listing date as SOURCE_DATE_EPOCH does; -1 takes the local time.
Results* pellux_run(const char* source, std::size_t size, const char* fileName, const char* argument, int options,
                    double dateSeconds) {
    auto* results = new Results;
    const std::string name(fileName);
    MemoryFileSystem files;
    files.files[name] = std::string(source, size);
    TextSink consoleText(results->parts[ConsolePart]);
    TextLines standardError(results->parts[StandardErrorPart]);
    DiagnosticsJson diagnostics;
    RunOptions runOptions;
    runOptions.warnings = (options & kWarnings) != 0;
    runOptions.extended = (options & kExtended) != 0;
    std::string& lines = results->parts[LinesPart];
    MemoryMap map;
    int status = 0;
    {
        BatchConsole console(consoleText, nullptr);
        const std::optional<std::int64_t> fixedDate =
            dateSeconds >= 0 ? std::optional<std::int64_t>(static_cast<std::int64_t>(dateSeconds)) : std::nullopt;
        Platform platform{console, files, standardError, listingClock(fixedDate)};
        platform.diagnostics = &diagnostics;
        AssemblyState state(platform, runOptions);
        const auto observe = [&lines, &map](const AssemblyState& seen) {
            if (seen.run.pass != 2 || seen.run.physicalLine == 0) return;
            const FinishedLine finished =
                finishedLine(seen.line, seen.run.locationCounter, seen.run.lineNumber, seen.run.physicalLine);
            appendLine(lines, finished);
            if (!finished.unlisted) map.takeLine(finished);
        };
        status = runAssembler({std::string(argument)}, state, observe).exitStatus;
        console.flush();
        results->parts[FactsPart] = factsJson(status, diagnostics.text, state.symbols, map);
    }
    results->parts[ListingPart] = outputOrEmpty(files, name, ".lst");
    results->parts[HexPart] = outputOrEmpty(files, name, ".hex");
    results->parts[CrossReferencePart] = outputOrEmpty(files, name, ".crf");
    return results;
}

const char* pellux_part(const Results* results, int part) {
    return part >= 0 && part < Parts ? results->parts[part].data() : nullptr;
}

std::size_t pellux_part_size(const Results* results, int part) {
    return part >= 0 && part < Parts ? results->parts[part].size() : 0;
}

void pellux_free(Results* results) { delete results; }

}  // extern "C"
