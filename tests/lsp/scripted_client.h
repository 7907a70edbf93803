#pragma once
// A client that writes a whole session in advance, runs the server over it
// in memory (all of it ready at once) and reads back what came out.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "lsp/framing.h"
#include "lsp/server.h"

namespace pellux::lsp::testing {

using Json = nlohmann::json;

inline constexpr const char* kUri = "file:///work/prog.asm";

class ScriptedClient {
public:
    void raw(const std::string& bytes) { input_ += bytes; }
    void send(const Json& message) { raw(framed(message.dump())); }
    void request(int id, const std::string& method, const Json& params = Json::object()) {
        send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
    }
    void notify(const std::string& method, const Json& params = Json::object()) {
        send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }
    void initialize(const Json& encodings = Json::array({"utf-16"})) {
        request(0, "initialize", {{"capabilities", {{"general", {{"positionEncodings", encodings}}}}}});
        notify("initialized");
    }
    void open(const std::string& text, int version = 1, const std::string& uri = kUri) {
        notify("textDocument/didOpen",
               {{"textDocument", {{"uri", uri}, {"languageId", "asm8080"}, {"version", version}, {"text", text}}}});
    }
    void change(int version, const Json& changes, const std::string& uri = kUri) {
        notify("textDocument/didChange",
               {{"textDocument", {{"uri", uri}, {"version", version}}}, {"contentChanges", changes}});
    }
    // A request about a position of the document.
    void at(int id, const std::string& method, int line, int character, Json extra = Json::object(),
            const std::string& uri = kUri) {
        extra["textDocument"] = {{"uri", uri}};
        extra["position"] = {{"line", line}, {"character", character}};
        request(id, method, extra);
    }
    void finish() {
        request(9999, "shutdown");
        notify("exit");
    }

    // Runs the server over the session; the status it would exit with.
    int run() {
        TextInput input(input_);
        std::string output;
        status = serve(input, [&output](std::string_view bytes) { output.append(bytes); });
        TextInput replies(output);
        FrameReader reader(replies);
        for (Frame frame = reader.next(); frame.kind != Frame::Kind::End; frame = reader.next()) {
            EXPECT_EQ(frame.kind, Frame::Kind::Message) << frame.problem;
            received.push_back(Json::parse(frame.body));
        }
        return status;
    }

    // The response to a request, or null when there was none.
    Json response(const Json& id) const {
        for (const Json& message : received)
            if (message.contains("id") && message["id"] == id && !message.contains("method")) return message;
        return nullptr;
    }
    Json result(const Json& id) const { return response(id).value("result", Json()); }
    std::vector<Json> notifications(const std::string& method) const {
        std::vector<Json> found;
        for (const Json& message : received)
            if (message.value("method", "") == method) found.push_back(message["params"]);
        return found;
    }

    std::vector<Json> received;
    int status = -1;

private:
    std::string input_;
};

// A range as [line, start, line, end].
inline std::vector<std::int64_t> corners(const Json& range) {
    return {range["start"]["line"], range["start"]["character"], range["end"]["line"], range["end"]["character"]};
}

}  // namespace pellux::lsp::testing
