// Random input never brings the server down: sessions of random bytes, of
// frames with broken headers and bodies, and of random JSON messages (known
// methods with parameters of every shape, random edits) end in order, with
// every output frame well formed and an answer to every request. Each
// session is made from its own seed, which a failure names.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "scripted_client.h"

using pellux::lsp::testing::Json;
using pellux::lsp::testing::kUri;
using pellux::lsp::testing::ScriptedClient;

namespace {

// Seeds run from 1 to this number in each of the two tests, so a seed named in a failure has to be
// read together with the name of the test.
constexpr int kSessions = 300;

// Every draw comes from the one engine, so a session depends on its seed and on the order of all
// calls made before. Adding, removing or moving a single draw changes everything after it, and an
// old seed then stands for another session. The algorithm of uniform_int_distribution is left to
// the standard library, so a seed repeats its session only with the same one.
class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    // Gives 0 to bound - 1. The bound must be at least 1, because 0 would wrap bound - 1 round to
    // the largest size_t.
    std::size_t below(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(engine_); }
    // below(100) gives 0 to 99, so chance(10) holds for the ten values 0 to 9, chance(0) never
    // holds and chance(100) always does.
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
    // The list must not be empty, as below needs a bound of at least 1. The result refers into the
    // list, so a caller that passes a temporary has to copy the element within the same
    // expression, as the return statements of integer and value do.
    template <typename T>
    const T& pick(const std::vector<T>& from) {
        return from[below(from.size())];
    }

    // The length is 0 to most inclusive, and a byte may have any value, NUL and line ends among
    // them. The result serves for raw input and frame bodies only; strings that go into a Json
    // come from text or fixed lists.
    std::string bytes(std::size_t most) {
        std::string out(below(most + 1), '\0');
        for (char& c : out) c = static_cast<char>(below(256));
        return out;
    }

    // Text of a source as an editor holds it: assembler words, separators,
    // line ends and characters outside ASCII, all valid UTF-8.
    std::string text(std::size_t pieces) {
        // The characters outside ASCII take two, three and four bytes in UTF-8, and the last also
        // takes two units in UTF-16, so offsets differ between position encodings. NUL needs the
        // length constructor, since a literal "\0" would give an empty string.
        static const std::vector<std::string> words = {"START:",
                                                       "LOOP",
                                                       " ",
                                                       "\t",
                                                       ",",
                                                       ";",
                                                       "'",
                                                       "''",
                                                       "\n",
                                                       "\r\n",
                                                       "\r",
                                                       "MVI",
                                                       "A",
                                                       "M",
                                                       "SP",
                                                       "PSW",
                                                       "JMP",
                                                       "END",
                                                       "ORG",
                                                       "DB",
                                                       "DS",
                                                       "EQU",
                                                       "TITLE",
                                                       "$CREF",
                                                       "0FFH",
                                                       "1010B",
                                                       "65536",
                                                       "+",
                                                       "-",
                                                       "@",
                                                       "$",
                                                       "\xC3\xA9",
                                                       "\xE2\x96\x91",
                                                       "\xF0\x9D\x84\x9E",
                                                       std::string(1, '\0'),
                                                       "\x1A",
                                                       "\x7F"};
        std::string out;
        // Draws 0 to pieces words, so the text may be empty. Nothing is put between them: "A" and
        // "M" can meet as "AM", and "\r" followed by "\n" becomes a single line end.
        for (std::size_t n = below(pieces + 1); n > 0; --n) out += pick(words);
        return out;
    }

    // About 10 percent of results are not integers at all, 45 percent are one of the edges and 45
    // percent lie in 0 to 11, small enough to fall often inside the short texts made here.
    Json integer() {
        static const std::vector<std::int64_t> edges = {0,
                                                        1,
                                                        2,
                                                        3,
                                                        -1,
                                                        7,
                                                        40,
                                                        1'000'000'000,
                                                        std::numeric_limits<std::int64_t>::max(),
                                                        std::numeric_limits<std::int64_t>::min()};
        if (chance(10)) return pick(std::vector<Json>{Json(1.5), Json("3"), Json(nullptr), Json(true)});
        if (chance(50)) return pick(edges);
        return static_cast<std::int64_t>(below(12));
    }

    // The depth bounds the recursion: at 0 only the six scalar cases can be drawn, and each list
    // or object passes on one less. value(3) thus nests at most three containers.
    Json value(int depth) {
        switch (below(depth > 0 ? 8 : 6)) {
        case 0: return nullptr;
        case 1: return chance(50);
        case 2: return integer();
        case 3: return text(4);
        case 4: return -0.25;
        case 5: return pick(std::vector<std::string>{"pellux", "uri", "textDocument", "position", "range"});
        case 6: {
            Json list = Json::array();
            for (std::size_t n = below(4); n > 0; --n) list.push_back(value(depth - 1));
            return list;
        }
        default: {
            Json object = Json::object();
            static const std::vector<std::string> keys = {
                "textDocument", "uri",      "position", "line",           "character", "range",
                "start",        "end",      "text",     "contentChanges", "pellux",    "warnings",
                "extended",     "settings", "context",  "newName",        "x",         "includeFolders"};
            // A key drawn twice overwrites its earlier value, so three rounds may leave fewer than
            // three members.
            for (std::size_t n = below(4); n > 0; --n) object[pick(keys)] = value(depth - 1);
            return object;
        }
        }
    }

    Json position() { return chance(90) ? Json{{"line", integer()}, {"character", integer()}} : value(1); }

    // Parameters shaped like those of the methods, each part sometimes wrong.
    Json params() {
        // One time in ten the whole of the parameters is arbitrary, and need not even be an
        // object.
        if (chance(10)) return value(3);
        Json params = Json::object();
        // One shape serves all methods, so a hover also carries a version and a text. The expected
        // URI comes through in about 73 percent of calls, 0.9 for each of the three draws.
        params["textDocument"] =
            chance(90) ? Json{{"uri", chance(90) ? Json(kUri) : value(0)}, {"version", integer()}, {"text", text(40)}}
                       : value(2);
        if (chance(80)) params["position"] = position();
        if (chance(60)) {
            Json changes = Json::array();
            // Zero to three changes, so the array may be present but empty.
            for (std::size_t n = below(4); n > 0; --n) {
                Json change{{"text", chance(95) ? Json(text(12)) : value(0)}};
                // Start and end are drawn independently, so a range may run backwards or past the
                // end of the text. A change without a range replaces the whole document under the
                // protocol.
                if (chance(70)) change["range"] = {{"start", position()}, {"end", position()}};
                changes.push_back(change);
            }
            params["contentChanges"] = changes;
        }
        if (chance(20)) params["newName"] = chance(80) ? Json(text(3)) : value(1);
        if (chance(15))
            params["settings"] = {
                {"pellux", {{"warnings", value(0)}, {"extended", value(0)}, {"includeFolders", value(1)}}}};
        if (chance(15)) params["context"] = value(2);
        return params;
    }

    // Requests and notifications are mixed, and the caller decides whether an id goes with the
    // name, so didOpen can arrive as a request and hover as a notification. shutdown and exit are
    // not in the list; with them a random message could end the session early.
    std::string method() {
        static const std::vector<std::string> methods = {"textDocument/didOpen",
                                                         "textDocument/didChange",
                                                         "textDocument/didClose",
                                                         "textDocument/hover",
                                                         "textDocument/definition",
                                                         "textDocument/references",
                                                         "textDocument/documentSymbol",
                                                         "textDocument/completion",
                                                         "textDocument/prepareRename",
                                                         "textDocument/rename",
                                                         "textDocument/semanticTokens/full",
                                                         "workspace/didChangeConfiguration",
                                                         "initialize",
                                                         "initialized",
                                                         "$/cancelRequest",
                                                         "no/such/method"};
        return pick(methods);
    }

    std::string question() {
        static const std::vector<std::string> methods = {"textDocument/hover",      "textDocument/definition",
                                                         "textDocument/references", "textDocument/documentSymbol",
                                                         "textDocument/completion", "textDocument/prepareRename",
                                                         "textDocument/rename",     "textDocument/semanticTokens/full"};
        return pick(methods);
    }

private:
    std::mt19937 engine_;
};

// The frames the server wrote parse (ScriptedClient::run checks) and the
// session ended as a session ends.
void expectOrderlyEnd(ScriptedClient& client, std::uint32_t seed) {
    const int status = client.run();
    // Under the protocol a server exits with 0 if shutdown came before exit and with 1 otherwise.
    // Broken input can lead to either, so both pass. EXPECT lets the remaining seeds run after a
    // failure.
    EXPECT_TRUE(status == 0 || status == 1) << "seed " << seed << ": status " << status;
}

TEST(RandomSessions, RandomBytesAndBrokenFrames) {
    for (std::uint32_t seed = 1; seed <= kSessions; ++seed) {
        Random random(seed);
        ScriptedClient client;
        if (random.chance(50)) client.initialize();
        for (std::size_t pieces = random.below(12); pieces > 0; --pieces) {
            // Half of the bodies are well-formed JSON that need not be a message. The body is
            // drawn even for the cases that do not use it.
            const std::string body = random.chance(50) ? random.bytes(64) : Json(random.value(3)).dump();
            switch (random.below(5)) {
            case 0: client.raw(random.bytes(200)); break;
            case 1: client.raw(pellux::lsp::framed(body)); break;
            // A length that is not the body's.
            case 2:
                // For a body of 10 bytes the stated length is 0 to 17. Too short a length leaves
                // the tail to be read as the next header; too long a one takes in the start of the
                // next piece or meets the end of the input.
                client.raw("Content-Length: " + std::to_string(random.below(body.size() + 8)) + "\r\n\r\n" + body);
                break;
            case 3: client.raw("Content-Length: " + random.bytes(6) + "\r\nX: " + random.bytes(8) + "\r\n\r\n"); break;
            // Invalid UTF-8 inside a message that would open a document.
            default:
                // The message is joined by hand so that the bytes reach the server unescaped. The
                // closing quote and three braces end the text, the document, the parameters and
                // the message.
                client.raw(pellux::lsp::framed(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":)"
                                               R"({"textDocument":{"uri":"file:///x","text":")" +
                                               random.bytes(16) + "\"}}}"));
            }
        }
        expectOrderlyEnd(client, seed);
    }
}

TEST(RandomSessions, RandomMessagesGetAnAnswerToEveryRequest) {
    for (std::uint32_t seed = 1; seed <= kSessions; ++seed) {
        Random random(seed);
        ScriptedClient client;
        client.request(0, "initialize",
                       {{"capabilities", {{"general", {{"positionEncodings", random.value(2)}}}}},
                        {"initializationOptions", random.value(3)}});
        client.open(random.text(60));
        std::vector<int> requests;
        // The counter doubles as the request id, so the ids of recorded requests are distinct,
        // with gaps where a round sent something else.
        for (int n = 1; n <= 25; ++n) {
            const std::string method = random.method();
            // About 40 percent of rounds send a request, 54 percent a notification and 6 percent a
            // malformed message.
            if (random.chance(40)) {
                // Mostly the questions about a document, whose answers take the analysis.
                client.request(n, random.chance(80) ? random.question() : method, random.params());
                requests.push_back(n);
            } else if (random.chance(90)) {
                client.notify(method, random.params());
            } else {
                // A message with a random id, version or body.
                Json message{{"jsonrpc", random.chance(70) ? Json("2.0") : random.value(0)},
                             {"id", random.value(1)},
                             {"method", random.chance(70) ? Json(method) : random.value(1)}};
                // These messages are not added to requests, since with a random id, version or
                // method no particular answer can be expected.
                if (random.chance(70)) message["params"] = random.value(3);
                client.send(message);
            }
        }
        // Has to come before the run, and the responses can be looked up only after it.
        client.finish();
        expectOrderlyEnd(client, seed);
        for (const int id : requests) {
            const Json response = client.response(id);
            // An error counts as an answer, because most parameters are wrong somewhere; what
            // matters is that no request is left without a reply.
            EXPECT_TRUE(response.contains("result") || response.contains("error")) << "seed " << seed << ", " << id;
        }
        // The loop's ids end at 25 and integer never draws 9999, so this answer cannot belong to a
        // message sent above.
        EXPECT_TRUE(client.response(9999).is_object()) << "seed " << seed;
    }
}

}  // namespace
