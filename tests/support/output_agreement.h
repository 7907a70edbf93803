#pragma once
// Cross-checks of one run's outputs that hold for every source: the HEX file
// is well formed, its data bytes are the bytes the listing shows, in order,
// and the console carries no control byte. Shared by the fuzzer and the
// tests of odd sources. Each check returns "" or what disagrees.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellux::agreement {

inline int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

inline bool hexByteAt(std::string_view text, std::size_t at, unsigned& value) {
    if (at + 2 > text.size() || hexDigit(text[at]) < 0 || hexDigit(text[at + 1]) < 0) return false;
    value = static_cast<unsigned>(hexDigit(text[at]) * 16 + hexDigit(text[at + 1]));
    return true;
}

// Lines ended by CR LF; a lone LF is a source character, not a line end.
inline std::vector<std::string_view> crlfLines(std::string_view text, bool& lastEnded) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    lastEnded = start == text.size();
    return lines;
}

struct HexRecord {
    unsigned address = 0;
    unsigned type = 0;
    std::string data;
};

inline std::string parseHex(std::string_view hex, std::vector<HexRecord>& records) {
    bool ended = false;
    const std::vector<std::string_view> lines = crlfLines(hex, ended);
    if (!ended) return "HEX file does not end with CR LF";
    for (std::string_view line : lines) {
        const std::string where = "HEX record \"" + std::string(line) + "\": ";
        if (line.size() < 11 || line[0] != ':' || line.size() % 2 == 0) return where + "bad shape";
        std::vector<unsigned> bytes;
        for (std::size_t at = 1; at < line.size(); at += 2) {
            unsigned b = 0;
            if (!hexByteAt(line, at, b)) return where + "not hex digits";
            bytes.push_back(b);
        }
        unsigned sum = 0;
        for (unsigned b : bytes) sum += b;
        if (sum % 256 != 0) return where + "bad checksum";
        if (bytes[0] > 16 || bytes.size() != bytes[0] + 5u) return where + "bad byte count";
        HexRecord record;
        record.address = bytes[1] * 256 + bytes[2];
        record.type = bytes[3];
        for (std::size_t i = 4; i + 1 < bytes.size(); ++i) record.data.push_back(static_cast<char>(bytes[i]));
        records.push_back(record);
    }
    if (records.empty()) return "HEX file has no end record";
    for (std::size_t i = 0; i + 1 < records.size(); ++i)
        if (records[i].type != 0 || records[i].data.empty())
            return "HEX data record " + std::to_string(i + 1) + " is not type 00 with data";
    if (records.back().type != 1 || !records.back().data.empty()) return "HEX file does not end with an end record";
    return "";
}

// What the statement part of the listing shows, up to the summary line.
struct ListedStatement {
    unsigned address = 0;
    std::string bytes;
};

struct Listed {
    std::vector<ListedStatement> statements;  // lines with an address field
    std::string bytes;                        // every object byte, in order
    long errorLines = 0;
    bool summaryFound = false;
    long summaryErrors = 0;
    unsigned long summaryBytes = 0;  // from the hex form, a 32-bit pattern
};

inline bool allHex(std::string_view text) {
    for (char c : text)
        if (hexDigit(c) < 0) return false;
    return !text.empty();
}

// " N Error(s) detected.   M (XH) Bytes of object code generated"
inline bool parseSummary(std::string_view line, Listed& listed) {
    constexpr std::string_view kErrors = " Error(s) detected.   ";
    if (line.empty() || (line[0] != ' ' && line[0] != '-')) return false;
    const std::size_t errorsEnd = line.find(kErrors);
    if (errorsEnd == std::string_view::npos || errorsEnd < 2) return false;
    const std::string_view count = line.substr(1, errorsEnd - 1);
    for (char c : count)
        if (c < '0' || c > '9') return false;
    const std::size_t open = line.find('(', errorsEnd + kErrors.size());
    const std::size_t close = line.find("H) Bytes of object code generated", errorsEnd);
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open + 1) return false;
    const std::string_view hexBytes = line.substr(open + 1, close - open - 1);
    if (!allHex(hexBytes) || hexBytes.size() > 8) return false;
    listed.summaryFound = true;
    listed.summaryErrors = std::stol(std::string(count)) * (line[0] == '-' ? -1 : 1);
    listed.summaryBytes = std::stoul(std::string(hexBytes), nullptr, 16);
    return true;
}

// Reads bytes "HH " from `at` while they last; false when the line goes on
// with anything else before `limit`.
inline bool readByteGroups(std::string_view line, std::size_t at, std::size_t limit, std::string& bytes) {
    while (at + 3 <= line.size() && at < limit) {
        unsigned b = 0;
        if (!hexByteAt(line, at, b) || line[at + 2] != ' ') break;
        bytes.push_back(static_cast<char>(b));
        at += 3;
    }
    if (limit == std::string_view::npos) return at == line.size();
    for (; at < limit && at < line.size(); ++at)
        if (line[at] != ' ') return false;
    return true;
}

// Reliable only for a listing whose page headers hold no subtitle of the
// source's (no TITLE): a long subtitle may start a header line at column 1.
inline std::string parseListing(std::string_view listing, Listed& listed) {
    bool ended = false;
    const std::vector<std::string_view> lines = crlfLines(listing, ended);
    if (!ended) return "listing does not end with CR LF";
    for (std::string_view line : lines) {
        const std::string where = "listing line \"" + std::string(line) + "\": ";
        if (line.substr(0, 4) == "****") {
            ++listed.errorLines;
        } else if (parseSummary(line, listed)) {
            return "";
        } else if (line.size() >= 5 && allHex(line.substr(0, 4)) && line[4] == ' ') {
            if (line.size() >= 6 && line[5] == '=') continue;  // an EQU value
            ListedStatement statement;
            statement.address = static_cast<unsigned>(std::stoul(std::string(line.substr(0, 4)), nullptr, 16));
            if (!readByteGroups(line, 5, 14, statement.bytes)) return where + "bad byte columns";
            listed.bytes += statement.bytes;
            listed.statements.push_back(statement);
        } else if (line.substr(0, 5) == "     " && line.size() > 5 && hexDigit(line[5]) >= 0) {
            // A continuation line; a page break may follow its last byte.
            if (line.back() == '\f') line.remove_suffix(1);
            if (listed.statements.empty()) return where + "continuation without a statement";
            std::string more;
            if (!readByteGroups(line, 5, std::string_view::npos, more) || more.size() > 20)
                return where + "bad continuation line";
            listed.statements.back().bytes += more;
            listed.bytes += more;
        }
    }
    return "listing has no summary line";
}

// Whether the word can appear in a source line: the line reader drops NULs.
inline bool containsNoCase(std::string_view source, std::string_view word) {
    std::string text;
    for (char c : source)
        if (c != '\0') text.push_back(static_cast<char>(c | 0x20));
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < word.size() && text[i + k] == (word[k] | 0x20)) ++k;
        if (k == word.size()) return true;
    }
    return false;
}

// Text for the console or standard error: UTF-8 with no control byte but "\n".
inline std::string checkShownText(std::string_view text, const char* what) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\n') return std::string(what) + " holds control byte " + std::to_string(c);
        if (c == 0x7F) return std::string(what) + " holds DEL";
        std::size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 0;
        if (length == 0 || i + length > text.size()) return std::string(what) + " is not UTF-8";
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return std::string(what) + " is not UTF-8";
        i += length;
    }
    return "";
}

// The HTML page: text as the console shows it (with CR LF line ends), no
// script element, and every link to an anchor of the page, each anchor
// named once.
inline std::string checkHtmlPage(std::string_view page) {
    std::string lineEnds;
    for (std::size_t i = 0; i < page.size(); ++i)
        if (page[i] == '\r' && (i + 1 == page.size() || page[i + 1] != '\n')) return "page holds a lone CR";
    for (const char c : page)
        if (c != '\r') lineEnds += c;
    if (std::string fault = checkShownText(lineEnds, "page"); !fault.empty()) return fault;
    if (page.find("<script") != std::string_view::npos || page.find("<SCRIPT") != std::string_view::npos)
        return "page holds a script element";
    const auto values = [&page](std::string_view start) {
        std::vector<std::string_view> found;
        for (std::size_t at = page.find(start); at != std::string_view::npos; at = page.find(start, at + 1)) {
            const std::size_t from = at + start.size(), to = page.find('"', from);
            if (to == std::string_view::npos) break;
            found.push_back(page.substr(from, to - from));
        }
        return found;
    };
    std::vector<std::string_view> ids = values(" id=\"");
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) return "page names an anchor twice";
    for (std::string_view target : values(" href=\"#"))
        if (!std::binary_search(ids.begin(), ids.end(), target))
            return "page links to #" + std::string(target) + ", which it lacks";
    return "";
}

// Everything that must agree after a run that assembled (exit 0 or 1).
inline std::string checkAssembledRun(std::string_view source, int exitStatus, std::string_view listing,
                                     std::string_view hex) {
    std::vector<HexRecord> records;
    if (std::string fault = parseHex(hex, records); !fault.empty()) return fault;
    if (containsNoCase(source, "TITLE")) return "";

    Listed listed;
    if (std::string fault = parseListing(listing, listed); !fault.empty()) return fault;
    if (listed.summaryErrors != listed.errorLines)
        return "summary counts " + std::to_string(listed.summaryErrors) + " errors, listing shows " +
               std::to_string(listed.errorLines);
    if ((exitStatus == 1) != (listed.summaryErrors > 0)) return "exit status disagrees with the error count";

    std::string hexBytes;
    for (const HexRecord& record : records) hexBytes += record.data;
    if (hexBytes != listed.bytes)
        return "HEX holds " + std::to_string(hexBytes.size()) + " data bytes, listing shows " +
               std::to_string(listed.bytes.size()) + " (or they differ)";

    // Without ORG and DS the code is one run: records and listed addresses
    // follow each other, and the total counts exactly the listed bytes.
    if (containsNoCase(source, "ORG") || containsNoCase(source, "DS")) return "";
    if (listed.summaryBytes != listed.bytes.size()) return "summary bytes disagree with the listed bytes";
    for (std::size_t i = 1; i < listed.statements.size(); ++i) {
        const ListedStatement& before = listed.statements[i - 1];
        if (listed.statements[i].address != (before.address + before.bytes.size()) % 65536)
            return "listed address " + std::to_string(listed.statements[i].address) +
                   " does not follow the line before";
    }
    for (std::size_t i = 1; i + 1 < records.size(); ++i)
        if (records[i].address != (records[i - 1].address + records[i - 1].data.size()) % 65536)
            return "HEX record " + std::to_string(i + 1) + " does not follow the one before";
    if (records.size() > 1 && !listed.statements.empty() && records[0].address != listed.statements[0].address)
        return "first HEX record is not at the first listed address";
    return "";
}

}  // namespace pellux::agreement
