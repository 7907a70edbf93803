// The server as a scripted client sees it: the framing, the life of a
// session, every request, and the errors of bad messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripted_client.h"

using pellux::lsp::testing::corners;
using pellux::lsp::testing::Json;
using pellux::lsp::testing::kUri;
using pellux::lsp::testing::ScriptedClient;

namespace {

// Many tests rely on the exact columns and addresses: operands begin at column 16, START is 0100H,
// and LOOP is 0102H because MVI takes two bytes. A changed blank or line moves the expected ranges
// and hover texts.
const char* const kProgram =
    "COUNT   EQU     3\n"                        // 0
    "        ORG     100H\n"                     // 1
    "START:  MVI     B,COUNT\n"                  // 2
    "LOOP:   DCR     B\n"                        // 3
    "        JNZ     LOOP            ; again\n"  // 4
    "        JMP     LOOP+0\n"                   // 5
    "        END     START\n";                   // 6

TEST(Protocol, InitializeNegotiatesThePositionEncoding) {
    struct Case {
        Json offered;
        std::string chosen;
    };
    // UTF-8 wins wherever it is offered, whatever its place in the list. Anything else falls back
    // to UTF-16, the protocol's default, even when the client offers an empty list or something
    // that is not a list.
    const Case cases[] = {{Json::array({"utf-16", "utf-8"}), "utf-8"},
                          {Json::array({"utf-8"}), "utf-8"},
                          {Json::array({"utf-32", "utf-16"}), "utf-16"},
                          {Json::array(), "utf-16"},
                          {Json("utf-8"), "utf-16"}};  // not a list: not offered
    for (const Case& c : cases) {
        ScriptedClient client;
        client.initialize(c.offered);
        client.finish();
        client.run();
        const Json capabilities = client.result(0)["capabilities"];
        EXPECT_EQ(capabilities["positionEncoding"], c.chosen) << c.offered;
        // The value 2 is the protocol's incremental synchronisation: the client may send edits
        // with ranges, as the tests with change() do.
        EXPECT_EQ(capabilities["textDocumentSync"]["change"], 2);
        EXPECT_TRUE(capabilities["renameProvider"]["prepareProvider"]);
        EXPECT_EQ(capabilities["semanticTokensProvider"]["full"], true);
    }
    // Without any capabilities at all.
    ScriptedClient bare;
    bare.request(0, "initialize");
    bare.finish();
    bare.run();
    EXPECT_EQ(bare.result(0)["capabilities"]["positionEncoding"], "utf-16");
}

TEST(Protocol, ShutdownAndExitGiveTheExitStatus) {
    ScriptedClient orderly;
    orderly.initialize();
    orderly.finish();
    // The messages are queued before run(), so this one does follow exit in the input. The null
    // response(5) below shows that reading stopped there.
    orderly.request(5, "shutdown");  // after exit: never read
    EXPECT_EQ(orderly.run(), 0);
    EXPECT_EQ(orderly.response(9999)["result"], nullptr);
    EXPECT_TRUE(orderly.response(5).is_null());

    // The exit status depends on whether shutdown came first. Without it, exit gives 1; the
    // sessions below show that an input which simply ends follows the same rule.
    ScriptedClient abrupt;
    abrupt.initialize();
    abrupt.notify("exit");
    EXPECT_EQ(abrupt.run(), 1);

    ScriptedClient vanished;  // the input ends without exit
    vanished.initialize();
    vanished.request(1, "shutdown");
    EXPECT_EQ(vanished.run(), 0);
    ScriptedClient vanishedEarly;
    vanishedEarly.initialize();
    EXPECT_EQ(vanishedEarly.run(), 1);

    // After shutdown every request is refused, and notifications do nothing.
    ScriptedClient late;
    late.initialize();
    late.request(1, "shutdown");
    // Opening a document would normally publish its diagnostics, so the empty list of
    // notifications below shows that this one was dropped and not merely left unanswered. The
    // hover, being a request, is owed an answer and gets -32600, invalid request.
    late.open(kProgram);
    late.at(2, "textDocument/hover", 2, 1);
    late.notify("exit");
    EXPECT_EQ(late.run(), 0);
    EXPECT_EQ(late.response(2)["error"]["code"], -32600);
    EXPECT_TRUE(late.notifications("textDocument/publishDiagnostics").empty());
}

TEST(Protocol, BadMessagesGetErrorsAndTheSessionGoesOn) {
    struct Case {
        std::string name;
        std::string bytes;
        // Null where no usable id could be read: broken JSON, a bad header, an array, or an id
        // that is itself an object. When the id is readable the error carries it back with its own
        // type, number or string.
        Json id;   // of the error expected
        int code;  // 0: no answer at all
    };
    const auto frame = [](const std::string& body) { return pellux::lsp::framed(body); };
    // The codes are those of JSON-RPC: -32700 for input that cannot be parsed, -32600 for an
    // invalid request, -32601 for an unknown method, -32602 for bad parameters. Header faults are
    // written out as raw bytes, because frame() would supply a correct header. The last four have
    // no error to expect: three are notifications, which are never answered, and one is a
    // response.
    const std::vector<Case> cases = {
        {"not JSON", frame("{\"jsonrpc\":"), nullptr, -32700},
        {"no Content-Length", "Content-Type: x\r\n\r\n", nullptr, -32700},
        {"a length that is no number", "Content-Length: 1x\r\n\r\n", nullptr, -32700},
        {"a header line without colon", "garbage\r\n\r\n", nullptr, -32700},
        {"an array", frame("[1,2]"), nullptr, -32600},
        {"no method", frame(R"({"jsonrpc":"2.0","id":7})"), 7, -32600},
        {"an id that is an object", frame(R"({"jsonrpc":"2.0","id":{},"method":"shutdown"})"), nullptr, -32600},
        {"JSON-RPC 1", frame(R"({"jsonrpc":"1.0","id":8,"method":"shutdown"})"), 8, -32600},
        {"a method that is a number", frame(R"({"jsonrpc":"2.0","id":9,"method":3})"), 9, -32600},
        {"an unknown method", frame(R"({"jsonrpc":"2.0","id":"x","method":"workspace/frobnicate"})"), "x", -32601},
        {"parameters of the wrong type",
         frame(R"({"jsonrpc":"2.0","id":10,"method":"textDocument/hover","params":{"textDocument":3}})"), 10, -32602},
        {"a document never opened",
         frame(
             R"({"jsonrpc":"2.0","id":11,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///no"},"position":{"line":0,"character":0}}})"),
         11, -32602},
        {"a second initialize", frame(R"({"jsonrpc":"2.0","id":12,"method":"initialize","params":{}})"), 12, -32600},
        {"an unknown notification", frame(R"({"jsonrpc":"2.0","method":"custom/thing"})"), nullptr, 0},
        {"a cancellation", frame(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":3}})"), nullptr, 0},
        {"a bad notification", frame(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":7})"), nullptr, 0},
        {"a response", frame(R"({"jsonrpc":"2.0","id":13,"result":null})"), nullptr, 0},
    };
    for (const Case& c : cases) {
        ScriptedClient client;
        // The bad bytes stand between a good initialize and a good shutdown. A status of 0 and a
        // result for id 9999, the shutdown that finish() sends, show that the reader found the
        // next header after the fault.
        client.initialize();
        client.raw(c.bytes);
        client.finish();
        EXPECT_EQ(client.run(), 0) << c.name;
        // initialize's answer, the error if any, shutdown's answer.
        ASSERT_EQ(client.received.size(), c.code == 0 ? 2u : 3u) << c.name;
        EXPECT_TRUE(client.response(9999).contains("result")) << c.name;
        if (c.code == 0) continue;
        // Index 1 lies between the two regular answers. It exists because the size was asserted to
        // be 3 for the cases that get this far.
        const Json& error = client.received[1];
        EXPECT_EQ(error["id"], c.id) << c.name;
        EXPECT_EQ(error["error"]["code"], c.code) << c.name;
        EXPECT_FALSE(error["error"]["message"].get<std::string>().empty()) << c.name;
    }
}

TEST(Protocol, RequestsBeforeInitializeAreRefused) {
    ScriptedClient client;
    client.request(1, "textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}});
    client.open(kProgram);  // dropped
    client.initialize();
    client.request(2, "textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}});
    client.finish();
    client.run();
    // -32002 is the protocol's code for a server not yet initialized. The same request after
    // initialize fails differently, with -32602, because the open sent too early left no document
    // behind.
    EXPECT_EQ(client.response(1)["error"]["code"], -32002);
    EXPECT_EQ(client.response(2)["error"]["code"], -32602);  // never opened
}

TEST(Protocol, AFrameTooLongIsPassedOver) {
    ScriptedClient client;
    client.initialize();
    // The body is one byte over the limit and is really sent. The reader must skip exactly the
    // announced length: stopping short would make it take blanks for a header, and shutdown would
    // not be found.
    client.raw("Content-Length: " + std::to_string(pellux::lsp::kMaxBodyBytes + 1) + "\r\n\r\n" +
               std::string(pellux::lsp::kMaxBodyBytes + 1, ' '));
    client.finish();
    EXPECT_EQ(client.run(), 0);
    EXPECT_EQ(client.received[1]["error"]["code"], -32700);
}

TEST(Protocol, AnInputThatEndsInsideAMessage) {
    // The first tail announces 50 bytes and delivers fewer; the second ends before the blank line
    // that closes the header. Both give a parse error as the last message, and the status is 1
    // because no shutdown arrived.
    for (const std::string_view tail : {"Content-Length: 50\r\n\r\n{\"jsonrpc\"", "Content-Length: 5\r\n"}) {
        ScriptedClient client;
        client.initialize();
        client.raw(std::string(tail));
        EXPECT_EQ(client.run(), 1);
        EXPECT_EQ(client.received.back()["error"]["code"], -32700);
    }
}

// The diagnostics of a document, as [line, start, line, end, severity, message].
struct Published {
    // Stays -1 when the notification carries no version, so a missing one cannot be confused with
    // version 1 of a freshly opened document.
    std::int64_t version;
    std::vector<std::string> diagnostics;
};
// The range is shortened to start line, start column and end column; the end line c[2] is left
// out. A field from 0:8 to 0:15 with severity 1 thus begins "0:8-15 1 ".
Published published(const Json& params) {
    Published out{params.value("version", -1), {}};
    for (const Json& d : params["diagnostics"]) {
        const auto c = corners(d["range"]);
        out.diagnostics.push_back(std::to_string(c[0]) + ":" + std::to_string(c[1]) + "-" + std::to_string(c[3]) + " " +
                                  std::to_string(d["severity"].get<int>()) + " " + d["message"].get<std::string>());
    }
    return out;
}

TEST(Protocol, DiagnosticsOnOpenChangeAndClose) {
    ScriptedClient client;
    client.initialize();
    client.open("  MVI A,NOWHERE  ; x\n  MVI B,1+2+3\n  END\n");
    // The outline requests between the edits are there for their effect, not their answers. Edits
    // that follow one another without a request are assembled together, so without these the open
    // and the two changes would not give a publication each.
    client.request(1, "textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}});
    // Line 0 becomes "NOWHERE: MVI A,NOWHERE ..." by an insertion.
    client.change(
        2,
        Json::array({{{"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}}},
                      {"text", "NOWHERE:"}}}));
    client.request(2, "textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}});
    client.change(3, Json::array({{{"text", "  JMP 5\n"}}}));  // the whole text, no END
    client.request(3, "textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}});
    client.notify("textDocument/didClose", {{"textDocument", {{"uri", kUri}}}});
    client.finish();
    client.run();
    const std::vector<Json> all = client.notifications("textDocument/publishDiagnostics");
    ASSERT_EQ(all.size(), 4u);
    // NOWHERE fills columns 8 to 14, hence 0:8-15, and gives two errors on the same field. The
    // warning covers the right term 2+3, columns 10 to 12 of the next line.
    const Published first = published(all[0]);
    EXPECT_EQ(first.version, 1);
    EXPECT_EQ(first.diagnostics,
              (std::vector<std::string>{"0:8-15 1 Unknown operand type [NOWHERE]",
                                        "0:8-15 1 Operand value too large for 1-byte",
                                        "1:10-13 2 only one operator counts: in 1+2+3 the right term 2+3 is read as 2, "
                                        "so the value is 3 and +3 is ignored"}));
    const Published second = published(all[1]);
    EXPECT_EQ(second.version, 2);
    ASSERT_EQ(second.diagnostics.size(), 1u);
    EXPECT_EQ(second.diagnostics[0].substr(0, 8), "1:10-13 ");
    EXPECT_EQ(published(all[2]).diagnostics,
              (std::vector<std::string>{"0:2-7 1 END statement not found at end of source file"}));
    // Closing publishes an empty list for the document, since an editor keeps showing the last
    // list it was sent.
    EXPECT_TRUE(all[3]["diagnostics"].empty());
    EXPECT_EQ(all[3]["uri"], kUri);
}

TEST(Protocol, DiagnosticsOverTheirFieldWithCodeAndEarlierLine) {
    // U+1D11E is one source byte ('?'), two UTF-16 units, four UTF-8 ones.
    const std::string text =
        "\xF0\x9D\x84\x9E\xC3\xA9:\tJMP\tNOWHERE\n"
        " ORG 10H\n"
        " NOP\n"
        " ORG 10H\n"
        " NOP\n"
        " END\n";
    struct Case {
        const char* encoding;
        std::vector<std::int64_t> field;  // NOWHERE on line 0
    };
    // NOWHERE follows the two characters, a colon, a tab, JMP and a tab. In UTF-16 that is
    // 2+1+1+1+3+1 = 9 units, in UTF-8 4+2+1+1+3+1 = 12. The columns sent to the client must be in
    // the units it agreed to, not in source bytes.
    for (const Case& c : {Case{"utf-16", {0, 9, 0, 16}}, Case{"utf-8", {0, 12, 0, 19}}}) {
        ScriptedClient client;
        client.initialize(Json::array({c.encoding}));
        client.open(text);
        client.finish();
        client.run();
        const std::vector<Json> all = client.notifications("textDocument/publishDiagnostics");
        ASSERT_EQ(all.size(), 1u) << c.encoding;
        const Json& diagnostics = all[0]["diagnostics"];
        ASSERT_EQ(diagnostics.size(), 2u) << c.encoding;
        EXPECT_EQ(corners(diagnostics[0]["range"]), c.field) << c.encoding;
        EXPECT_EQ(diagnostics[0]["source"], "pellux");
        EXPECT_FALSE(diagnostics[0].contains("code"));
        EXPECT_FALSE(diagnostics[0].contains("relatedInformation"));
        const Json& overlap = diagnostics[1];
        EXPECT_EQ(overlap["severity"], 2);
        EXPECT_EQ(overlap["code"], "overwritten-bytes");
        EXPECT_EQ(corners(overlap["range"]), (std::vector<std::int64_t>{4, 1, 4, 4}));
        ASSERT_EQ(overlap["relatedInformation"].size(), 1u);
        const Json& earlier = overlap["relatedInformation"][0];
        EXPECT_EQ(earlier["location"]["uri"], kUri);
        EXPECT_EQ(corners(earlier["location"]["range"]), (std::vector<std::int64_t>{2, 1, 2, 4}));
        EXPECT_FALSE(earlier["message"].get<std::string>().empty());
    }
}

TEST(Protocol, SettingsSelectTheWarnings) {
    struct Case {
        Json initializationOptions;  // null: none
        Json laterSettings;          // null: no didChangeConfiguration
        std::vector<std::size_t> published;
    };
    const Json off{{"pellux", {{"warnings", false}}}};
    const Json on{{"pellux", {{"warnings", true}}}};
    // The lists hold the number of diagnostics in each publication, so their length tells how
    // often the document was assembled. The source yields exactly one warning: {0, 1} means silent
    // at first and assembled again once warnings were turned on.
    const Case cases[] = {
        {nullptr, nullptr, {1}},
        {off, nullptr, {0}},
        {off, on, {0, 1}},
        {nullptr, off, {1, 0}},
        // The same settings again assemble nothing.
        {nullptr, on, {1}},
        // What is not a setting of ours leaves the one in force.
        {Json{{"pellux", {{"warnings", "no"}}}}, Json{{"other", {{"warnings", false}}}}, {1}},
        {Json::array(), Json{{"pellux", 1}}, {1}},
    };
    for (const Case& c : cases) {
        ScriptedClient client;
        Json params{{"capabilities", Json::object()}};
        if (!c.initializationOptions.is_null()) params["initializationOptions"] = c.initializationOptions;
        client.request(0, "initialize", params);
        client.notify("initialized");
        client.open(" MVI B,1+2+3\n END\n");
        // This request has the document assembled and published under the first settings before
        // the later ones arrive. Without it both states could merge into one publication, and {0,
        // 1} could not be told from {1}.
        client.request(1, "textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}});
        if (!c.laterSettings.is_null())
            client.notify("workspace/didChangeConfiguration", {{"settings", c.laterSettings}});
        client.finish();
        client.run();
        std::vector<std::size_t> counts;
        for (const Json& publication : client.notifications("textDocument/publishDiagnostics"))
            counts.push_back(publication["diagnostics"].size());
        EXPECT_EQ(counts, c.published) << c.initializationOptions << " then " << c.laterSettings;
    }
}

TEST(Protocol, TheExtendedLanguageIsASetting) {
    std::vector<std::string> sent;
    // The server is driven directly, because the test reads options(), which no message reports.
    // The vector is declared before the server so that it outlives the callback which refers to
    // it.
    pellux::lsp::LanguageServer server([&sent](std::string_view body) { sent.emplace_back(body); });
    const auto deliver = [&server](const Json& message) {
        server.handleFrame({pellux::lsp::Frame::Kind::Message, message.dump(), {}});
    };
    EXPECT_FALSE(server.options().extended);
    deliver({{"jsonrpc", "2.0"},
             {"id", 0},
             {"method", "initialize"},
             {"params", {{"initializationOptions", {{"pellux", {{"extended", true}}}}}}}});
    EXPECT_TRUE(server.options().extended);
    // The options sent name the language alone, so a setting that is left out keeps its value:
    // warnings stay on from the default.
    EXPECT_TRUE(server.options().warnings);
    deliver({{"jsonrpc", "2.0"},
             {"method", "workspace/didChangeConfiguration"},
             {"params", {{"settings", {{"pellux", {{"extended", false}, {"warnings", false}}}}}}}});
    EXPECT_FALSE(server.options().extended);
    EXPECT_FALSE(server.options().warnings);
}

TEST(Protocol, AStormOfChangesIsAssembledOnce) {
    ScriptedClient client;
    client.initialize();
    client.open(" NOP\n END\n");
    // Fifty edits, each appending a letter to a label that ends undefined.
    client.change(2, Json::array({{{"text", " JMP X\n END\n"}}}));
    // Column 6 is the end of " JMP X", and each insertion goes one column further right, so the
    // ranges are correct only if the edits are applied in order. Versions run from 3 to 52.
    for (int i = 0; i < 50; ++i)
        client.change(3 + i, Json::array({{{"range",
                                            {{"start", {{"line", 0}, {"character", 6 + i}}},
                                             {"end", {{"line", 0}, {"character", 6 + i}}}}},
                                           {"text", "Y"}}}));
    client.at(1, "textDocument/hover", 0, 2);
    client.finish();
    client.run();
    const std::vector<Json> all = client.notifications("textDocument/publishDiagnostics");
    // Even the opened text and the first change have no publication of their own. The hover is
    // what needs the assembled state, and by then version 52 is current.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]["version"], 52);
    EXPECT_EQ(all[0]["diagnostics"][0]["message"], "Unknown operand type [X" + std::string(50, 'Y') + "]");
    // The diagnostics come before the answer of the request that followed.
    EXPECT_EQ(client.received[1].value("method", ""), "textDocument/publishDiagnostics");
}

TEST(Protocol, DefinitionAndReferencesOfLabels) {
    ScriptedClient client;
    client.initialize();
    client.open(kProgram);
    client.at(1, "textDocument/definition", 4, 18);  // LOOP in JNZ LOOP
    client.at(2, "textDocument/definition", 5, 19);  // LOOP of LOOP+0
    // The cursor column counts from 0 and may stand anywhere in the word. At 5:19 it is on the
    // last letter of LOOP in LOOP+0, and the term +0 takes no part in the search.
    client.at(3, "textDocument/definition", 4, 9);   // JNZ: no label
    client.at(4, "textDocument/references", 3, 1, {{"context", {{"includeDeclaration", true}}}});
    client.at(5, "textDocument/references", 3, 1, {{"context", {{"includeDeclaration", false}}}});
    client.at(6, "textDocument/references", 2, 20);  // COUNT, from its use
    client.at(7, "textDocument/definition", 2, 16);  // the register B
    client.finish();
    client.run();
    EXPECT_EQ(client.result(1)["uri"], kUri);
    EXPECT_EQ(corners(client.result(1)["range"]), (std::vector<std::int64_t>{3, 0, 3, 4}));
    EXPECT_EQ(corners(client.result(2)["range"]), (std::vector<std::int64_t>{3, 0, 3, 4}));
    EXPECT_TRUE(client.result(3).is_null());
    EXPECT_TRUE(client.result(7).is_null());
    std::vector<std::vector<std::int64_t>> withDeclaration;
    for (const Json& location : client.result(4)) withDeclaration.push_back(corners(location["range"]));
    EXPECT_EQ(withDeclaration, (std::vector<std::vector<std::int64_t>>{{3, 0, 3, 4}, {4, 16, 4, 20}, {5, 16, 5, 20}}));
    EXPECT_EQ(client.result(5).size(), 2u);
    ASSERT_EQ(client.result(6).size(), 2u);
    EXPECT_EQ(corners(client.result(6)[0]["range"]), (std::vector<std::int64_t>{0, 0, 0, 5}));
}

// The program means the same in both languages, and so does the hover.
TEST(Protocol, HoverOnLabelsMnemonicsAndStatements) {
    // Running both settings over one program shows that turning on the extended language leaves
    // plain source with the same values, bytes and wording.
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "extended" : "classic");
        ScriptedClient client;
        client.request(0, "initialize", {{"initializationOptions", {{"pellux", {{"extended", extended}}}}}});
        client.notify("initialized");
        client.open(kProgram);
        client.at(1, "textDocument/hover", 4, 17);  // LOOP
        client.at(2, "textDocument/hover", 2, 9);   // MVI
        client.at(3, "textDocument/hover", 2, 23);  // COUNT, at its end
        client.at(4, "textDocument/hover", 4, 30);  // the comment: the statement
        client.at(5, "textDocument/hover", 0, 9);   // EQU
        client.at(6, "textDocument/hover", 2, 16);  // B
        client.at(7, "textDocument/hover", 40, 0);  // beyond the text: its last line, empty
        client.finish();
        client.run();
        const auto text = [&](int id) { return client.result(id)["contents"]["value"].get<std::string>(); };
        EXPECT_EQ(text(1), "LOOP = 0102H (258)\ndefined on line 4\nused on 2 lines");
        EXPECT_EQ(corners(client.result(1)["range"]), (std::vector<std::int64_t>{4, 16, 4, 20}));
        EXPECT_EQ(text(2),
                  "MVI r,data8: load register with data\n"
                  "bytes: 06H + 8*r, data (2 bytes)\n"
                  "states: 8080 7 (M: 10), 8085 7 (M: 10)\n"
                  "flags: none\n\n"
                  "here: address 0100H: 06 03 (2 bytes)");
        EXPECT_EQ(text(3), "COUNT = 0003H (3)\ndefined on line 1\nused on 1 line");
        // Within a comment the hover falls back to the whole statement. The bytes are C2 for JNZ
        // and then the address 0102H with the low byte first. MVI B,COUNT above follows its own
        // formula: 06H + 8*0 = 06, then 03.
        EXPECT_EQ(text(4), "address 0103H: C2 02 01 (3 bytes)");
        EXPECT_EQ(text(5), "label EQU value: the value is fixed in pass 1\n\nhere: value 0003H (3)");
        EXPECT_EQ(text(6), "register B");
        EXPECT_TRUE(client.result(7).is_null());
    }
}

TEST(Protocol, DocumentSymbolsAndCompletion) {
    ScriptedClient client;
    client.initialize();
    client.open(kProgram + std::string("DATA: DB 1\n"));
    client.request(1, "textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}});
    client.at(2, "textDocument/completion", 3, 8);   // where DCR stands
    client.at(3, "textDocument/completion", 3, 16);  // the operand of DCR
    client.finish();
    client.run();
    std::vector<std::string> symbols;
    for (const Json& s : client.result(1))
        symbols.push_back(s["name"].get<std::string>() + " " + std::to_string(s["kind"].get<int>()) + " " +
                          s["detail"].get<std::string>());
    // Kind 14 is the protocol's constant, given to COUNT because EQU defines it; the two labels on
    // instructions get 12, function. The order is that of the program.
    EXPECT_EQ(symbols, (std::vector<std::string>{"COUNT 14 0003H (3)", "START 12 0100H (256)",
                                                 "LOOP 12 0102H (258)"}));  // DATA lies behind END
    std::vector<std::string> mnemonics, operands;
    const Json mnemonicItems = client.result(2)["items"], operandItems = client.result(3)["items"];
    for (const Json& item : mnemonicItems) mnemonics.push_back(item["label"]);
    for (const Json& item : operandItems) operands.push_back(item["label"]);
    // The total covers instructions and directives together, so it has to be adjusted when either
    // gains or loses a name.
    EXPECT_EQ(mnemonics.size(), 88u);
    EXPECT_NE(std::find(mnemonics.begin(), mnemonics.end(), "XTHL"), mnemonics.end());
    EXPECT_NE(std::find(mnemonics.begin(), mnemonics.end(), "EQU"), mnemonics.end());
    // The registers come first in a fixed order, then the labels in program order. They are not
    // narrowed to the instruction: SP and PSW are offered although DCR takes neither. DATA is
    // missing here as well.
    EXPECT_EQ(operands, (std::vector<std::string>{"A", "B", "C", "D", "E", "H", "L", "M", "SP", "PSW", "COUNT", "START",
                                                  "LOOP"}));
}

TEST(Protocol, RenameEveryUseOrRefuse) {
    struct Case {
        std::string newName;
        bool accepted;
        std::string why;  // a part of the refusal
    };
    // Names are compared without regard to case: "start" collides with START, while "loop" is the
    // label's own name and passes. The euro sign does not fit the one-byte source and is refused
    // even after a question mark, but a question mark typed as such, as in WHO?, is accepted. An
    // accented letter does fit.
    const Case cases[] = {
        {"AGAIN", true, ""},
        {"again", true, ""},
        {"loop", true, ""},
        {"START", false, "already a label"},
        {"start", false, "already a label"},
        {"2ND", false, "digit"},
        {"A B", false, "ends a label"},
        {"X+1", false, "ends a label"},
        {"", false, "needs a name"},
        {"SP", false, "register"},
        {"$", false, "location counter"},
        {"L\xE2\x82\xAC", false, "cannot hold"},
        {"?\xE2\x82\xAC", false, "cannot hold"},
        {"WHO?", true, ""},
        {"\xC3\xA9T\xC3\xA9", true, ""},
        {"A\tB", false, "ends a label"},
    };
    for (const Case& c : cases) {
        ScriptedClient client;
        client.initialize();
        client.open(kProgram);
        client.at(1, "textDocument/rename", 4, 18, {{"newName", c.newName}});
        client.finish();
        client.run();
        if (!c.accepted) {
            const Json error = client.response(1)["error"];
            EXPECT_EQ(error["code"], -32803) << c.newName;
            EXPECT_NE(error["message"].get<std::string>().find(c.why), std::string::npos)
                << c.newName << ": " << error["message"];
            continue;
        }
        std::vector<std::vector<std::int64_t>> ranges;
        const Json edits = client.result(1)["changes"][kUri];
        for (const Json& edit : edits) {
            EXPECT_EQ(edit["newText"], c.newName);
            ranges.push_back(corners(edit["range"]));
        }
        EXPECT_EQ(ranges, (std::vector<std::vector<std::int64_t>>{{3, 0, 3, 4}, {4, 16, 4, 20}, {5, 16, 5, 20}}))
            << c.newName;
    }
    ScriptedClient client;
    client.initialize();
    client.open(kProgram);
    client.at(1, "textDocument/prepareRename", 2, 1);
    // On an instruction there is nothing to rename: prepareRename answers null, while a rename
    // sent regardless gets the same error code as a refused name.
    client.at(2, "textDocument/prepareRename", 2, 9);  // MVI
    client.at(3, "textDocument/rename", 2, 9, {{"newName", "X"}});
    client.finish();
    client.run();
    EXPECT_EQ(corners(client.result(1)["range"]), (std::vector<std::int64_t>{2, 0, 2, 5}));
    EXPECT_EQ(client.result(1)["placeholder"], "START");
    EXPECT_TRUE(client.result(2).is_null());
    EXPECT_EQ(client.response(3)["error"]["code"], -32803);
}

// Semantic tokens decoded to "line:start+length type modifiers".
std::vector<std::string> decoded(const Json& data) {
    std::vector<std::string> out;
    std::int64_t line = 0, start = 0;
    // Five integers make one token. The start is a delta only while the line stays the same; on a
    // new line it is absolute, so it replaces the sum. The bound i + 4 keeps the last read inside
    // the array.
    for (std::size_t i = 0; i + 4 < data.size(); i += 5) {
        const std::int64_t deltaLine = data[i];
        line += deltaLine;
        start = deltaLine == 0 ? start + data[i + 1].get<std::int64_t>() : data[i + 1].get<std::int64_t>();
        out.push_back(std::to_string(line) + ":" + std::to_string(start) + "+" +
                      std::to_string(data[i + 2].get<int>()) + " " + std::to_string(data[i + 3].get<int>()) + " " +
                      std::to_string(data[i + 4].get<int>()));
    }
    return out;
}

TEST(Protocol, SemanticTokensAndPositionsInEitherEncoding) {
    // é takes two UTF-8 units and one UTF-16 unit; the emoji in the comment
    // four and two.
    const std::string source = "CAF\xC3\xA9: JMP CAF\xC3\xA9 ; \xF0\x9F\x98\x80 x\n END\n";
    struct Case {
        Json offered;
        std::vector<std::string> tokens;
        std::vector<std::int64_t> use;
    };
    // In UTF-16 the label is 4 units long, so JMP starts at 6, after the colon and a blank. In
    // UTF-8 it is 5 long and the later columns shift: JMP to 7, the use to 11, and the comment to
    // 17, since the second accented letter adds another unit. The comment itself is 6 units
    // against 8.
    const Case cases[] = {
        {Json::array({"utf-16"}), {"0:0+4 0 1", "0:6+3 1 0", "0:10+4 0 0", "0:15+6 6 0", "1:1+3 2 0"}, {0, 10, 0, 14}},
        {Json::array({"utf-8"}), {"0:0+5 0 1", "0:7+3 1 0", "0:11+5 0 0", "0:17+8 6 0", "1:1+3 2 0"}, {0, 11, 0, 16}},
    };
    for (const Case& c : cases) {
        ScriptedClient client;
        client.initialize(c.offered);
        client.open(source);
        client.request(1, "textDocument/semanticTokens/full", {{"textDocument", {{"uri", kUri}}}});
        client.at(2, "textDocument/references", 0, 1, {{"context", {{"includeDeclaration", false}}}});
        client.finish();
        client.run();
        EXPECT_EQ(decoded(client.result(1)["data"]), c.tokens) << c.offered;
        ASSERT_EQ(client.result(2).size(), 1u);
        EXPECT_EQ(corners(client.result(2)[0]["range"]), c.use) << c.offered;
    }
}

// $CREF and the other control lines ask for something: none is a label in
// the outline, nor coloured as one.
TEST(Protocol, ControlLinesAreNoLabelsInTheOutlineOrTheColours) {
    struct Case {
        bool extended;
        std::string source;
        std::vector<std::string> tokens;  // of line 0 and 1
    };
    // Type 2 is the colour that directives have too, 0 a label, 1 an instruction, 5 a text. In the
    // second source $TITLE covers 0 to 5 and its argument follows at 6 with length 5, brackets and
    // apostrophes included.
    const Case cases[] = {
        {false, "$CREF\nX: NOP\n END\n", {"0:0+5 2 0", "1:0+1 0 1", "1:3+3 1 0"}},
        {true, "$CREF\n$TITLE('T')\nX: NOP\n END\n", {"0:0+5 2 0", "1:0+6 2 0", "1:6+5 5 0"}},
    };
    for (const Case& c : cases) {
        ScriptedClient client;
        client.request(0, "initialize", {{"initializationOptions", {{"pellux", {{"extended", c.extended}}}}}});
        client.open(c.source);
        client.request(1, "textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}});
        client.request(2, "textDocument/semanticTokens/full", {{"textDocument", {{"uri", kUri}}}});
        client.finish();
        client.run();
        std::vector<std::string> names;
        for (const Json& symbol : client.result(1)) names.push_back(symbol["name"]);
        EXPECT_EQ(names, (std::vector<std::string>{"X"})) << c.source;
        std::vector<std::string> tokens = decoded(client.result(2)["data"]);
        // Only the leading tokens are compared, so those of the later lines are cut off. Too few
        // tokens would be padded with empty strings, which match nothing expected, and the test
        // would still fail.
        tokens.resize(c.tokens.size());
        EXPECT_EQ(tokens, c.tokens) << c.source;
    }
}

}  // namespace
