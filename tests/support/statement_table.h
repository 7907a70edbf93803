#pragma once
// One row of a statement table and its checker: the statement is assembled
// on its own in a whole run (Engine::line) and what its line left is
// compared with everything the row gives. Bytes and messages are always
// compared; the location counter is compared with the row's, or, when the
// row gives none, with the number of bytes (the run starts at 0 and only
// the statement moves the counter); the object count, listing mode and
// listed value only where the row gives them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

#include "engine_fixture.h"

namespace pellux::testing {

struct StatementRow {
    std::string statement;
    Bytes bytes;
    Messages messages;
    std::optional<ListingMode> mode = std::nullopt;
    std::optional<float> locationCounter = std::nullopt;
    std::optional<std::int32_t> objectCount = std::nullopt;
    std::optional<float> value1 = std::nullopt;
};

namespace statement_table_detail {

inline std::string bytesText(const Bytes& bytes) {
    std::string text = "{";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        if (i != 0) text += ' ';
        text += hex;
    }
    return text + "}";
}

inline std::string messagesText(const Messages& messages) {
    std::string text = "{";
    for (std::size_t i = 0; i < messages.size(); ++i) text += (i == 0 ? "\"" : ", \"") + messages[i] + "\"";
    return text + "}";
}

template <typename T>
void compare(std::ostringstream& out, bool& same, const char* what, const T& actual, const T& expected) {
    if (actual == expected) return;
    same = false;
    out << "\n  " << what << ": got " << actual << ", expected " << expected;
}

}  // namespace statement_table_detail

// Assembles the row's statement in a run of its own; success when its line
// left all the row expects, else a failure naming the statement and each
// difference. Use as EXPECT_TRUE(assemblesAsRow(row)).
inline ::testing::AssertionResult assemblesAsRow(const StatementRow& row) {
    using namespace statement_table_detail;
    Engine engine;
    const LineResult result = engine.line(row.statement);
    std::ostringstream out;
    out.precision(9);  // every float32 in full
    bool same = true;
    compare(out, same, "bytes", bytesText(result.bytes), bytesText(row.bytes));
    compare(out, same, "messages", messagesText(result.messages), messagesText(row.messages));
    compare(out, same, "location counter", result.locationCounter,
            row.locationCounter.value_or(static_cast<float>(row.bytes.size())));
    if (row.objectCount) compare(out, same, "object count", result.objectCount, *row.objectCount);
    if (row.mode) compare(out, same, "listing mode", result.mode, *row.mode);
    if (row.value1) compare(out, same, "listed value", result.value1, *row.value1);
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "statement \"" << row.statement << "\":" << out.str();
}

}  // namespace pellux::testing
