// The extended language's INCLUDEs seen from the editor: a folder on disk
// with a main file and two included ones, the second found through the -I
// folder of the settings.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "lsp/file_uris.h"
#include "scripted_client.h"

using pellux::lsp::testing::corners;
using pellux::lsp::testing::Json;
using pellux::lsp::testing::ScriptedClient;

namespace {

namespace fs = std::filesystem;

const char* const kMain =
    "        ORG     100H\n"         // 0
    "        INCLUDE defs.asm\n"     // 1
    "START:  MVI     A,COUNT\n"      // 2
    "        CALL    PUTC\n"         // 3
    "        JMP     START\n"        // 4
    "        INCLUDE io.asm\n"       // 5: from lib/, the -I folder
    "        INCLUDE nowhere.asm\n"  // 6
    "        END     START\n";       // 7
const char* const kDefinitions =
    "COUNT   EQU     3\n"   // 0
    "BDOS    EQU     5\n";  // 1
const char* const kInputOutput =
    "PUTC:   MVI     C,2\n"        // 0
    "        CALL    BDOS\n"       // 1
    "        MVI     A,UNKNOWN\n"  // 2
    "        RET\n";               // 3

// The three files in a folder of their own, removed at the end.
class FixtureFolder {
public:
    FixtureFolder() {
        std::string pattern = (fs::temp_directory_path() / "pellux-lsp-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        root_ = pattern;
        fs::create_directory(root_ / "lib");
        write("main.asm", kMain);
        write("defs.asm", kDefinitions);
        write("lib/io.asm", kInputOutput);
    }
    ~FixtureFolder() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(root_ / name, std::ios::binary) << text;
    }
    const fs::path& path() const { return root_; }
    std::string uri(const std::string& name) const { return pellux::lsp::uriOfPath((root_ / name).string()); }
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(root_))
            found.insert(entry.path().lexically_relative(root_).string());
        return found;
    }

private:
    fs::path root_;
};

// A session in the extended language, with lib/ for -I, over the folder.
ScriptedClient sessionIn(const FixtureFolder& folder) {
    ScriptedClient client;
    client.request(0, "initialize",
                   {{"rootUri", folder.uri("")},
                    {"capabilities", Json::object()},
                    {"initializationOptions", {{"pellux", {{"extended", true}, {"includeFolders", {"lib"}}}}}}});
    client.notify("initialized");
    return client;
}

// The diagnostics last published for a URI, as "line: message".
std::vector<std::string> lastDiagnostics(const ScriptedClient& client, const std::string& uri) {
    std::vector<std::string> seen;
    bool published = false;
    for (const Json& params : client.notifications("textDocument/publishDiagnostics")) {
        if (params["uri"] != uri) continue;
        published = true;
        seen.clear();
        for (const Json& item : params["diagnostics"])
            seen.push_back(std::to_string(item["range"]["start"]["line"].get<int>()) + ": " +
                           item["message"].get<std::string>());
    }
    if (!published) seen.push_back("never published");
    return seen;
}

TEST(IncludeFiles, DefinitionsAndReferencesReachIntoTheIncludedFiles) {
    const FixtureFolder folder;
    const std::string main = folder.uri("main.asm");
    const std::string io = folder.uri("lib/io.asm");
    const std::string defs = folder.uri("defs.asm");
    ScriptedClient client = sessionIn(folder);
    client.open(kMain, 1, main);
    client.open(kInputOutput, 1, io);
    client.at(1, "textDocument/definition", 3, 17, Json::object(), main);  // PUTC
    client.at(2, "textDocument/definition", 2, 19, Json::object(), main);  // COUNT
    client.at(3, "textDocument/references", 2, 19, Json::object(), main);
    // From the open included file, in the assembly of the main one: BDOS
    // is defined in the other included file.
    client.at(4, "textDocument/references", 1, 17, Json::object(), io);
    client.at(5, "textDocument/definition", 0, 1, Json::object(), io);
    client.at(6, "textDocument/hover", 3, 17, Json::object(), main);
    client.at(7, "textDocument/documentSymbol", 0, 0, Json::object(), io);
    client.at(8, "textDocument/rename", 2, 19, {{"newName", "TIMES"}}, main);
    client.finish();
    EXPECT_EQ(client.run(), 0);

    const auto places = [](const Json& locations) {
        std::vector<std::string> found;
        for (const Json& location : locations.is_array() ? locations : Json::array({locations}))
            found.push_back(location["uri"].get<std::string>() + " " +
                            ::testing::PrintToString(corners(location["range"])));
        return found;
    };
    const auto at = [](const std::string& uri, std::vector<std::int64_t> range) {
        return uri + " " + ::testing::PrintToString(range);
    };
    EXPECT_EQ(places(client.result(1)), (std::vector<std::string>{at(io, {0, 0, 0, 4})}));
    EXPECT_EQ(places(client.result(2)), (std::vector<std::string>{at(defs, {0, 0, 0, 5})}));
    EXPECT_EQ(places(client.result(3)), (std::vector<std::string>{at(defs, {0, 0, 0, 5}), at(main, {2, 18, 2, 23})}));
    EXPECT_EQ(places(client.result(4)), (std::vector<std::string>{at(defs, {1, 0, 1, 4}), at(io, {1, 16, 1, 20})}));
    EXPECT_EQ(places(client.result(5)), (std::vector<std::string>{at(io, {0, 0, 0, 4})}));
    const std::string hover = client.result(6)["contents"]["value"];
    EXPECT_NE(hover.find("PUTC = 0108H (264)"), std::string::npos) << hover;
    EXPECT_NE(hover.find("defined on line 1 of lib/io.asm"), std::string::npos) << hover;
    // The outline of a file lists the labels defined there.
    const Json symbols = client.result(7);
    ASSERT_EQ(symbols.size(), 1u) << symbols;
    EXPECT_EQ(symbols[0]["name"], "PUTC");
    // A rename edits every file that names the label, open or not.
    const Json changes = client.result(8)["changes"];
    ASSERT_EQ(changes.size(), 2u) << changes;
    EXPECT_EQ(corners(changes[defs][0]["range"]), (std::vector<std::int64_t>{0, 0, 0, 5}));
    EXPECT_EQ(corners(changes[main][0]["range"]), (std::vector<std::int64_t>{2, 18, 2, 23}));
}

// A statement's address and bytes, on a line of the main file or of the
// file it includes, where the includes put them.
TEST(IncludeFiles, HoverOnAStatementGivesItsAddressAndBytes) {
    const FixtureFolder folder;
    const std::string show =
        "COUNT   EQU     3\n"                                // 0
        "        ORG     100H\n"                             // 1
        "START:  MVI     A,COUNT\n"                          // 2
        "        INCLUDE put.asm\n"                          // 3
        "        CALL    PUTC\n"                             // 4
        "TEXT:   DB      'Hello, wide world',0DH,0AH,'$'\n"  // 5
        "        IF      0\n"                                // 6
        "        DB      1\n"                                // 7
        "        ENDIF\n"                                    // 8
        "        END     START\n";                           // 9
    const std::string put =
        "PUTC:   MVI     C,2\n"  // 0
        "        RET\n";         // 1
    folder.write("show.asm", show);
    folder.write("put.asm", put);
    struct Case {
        std::string file;
        int line;
        int character;          // on the mnemonic, or on no token
        std::string statement;  // empty: no hover
    };
    const std::vector<Case> cases = {
        {"show.asm", 0, 9, "value 0003H (3)"},
        {"show.asm", 2, 9, "address 0100H: 3E 03 (2 bytes)"},
        {"show.asm", 4, 2, "address 0105H: CD 02 01 (3 bytes)"},
        {"show.asm", 5, 9, "address 0108H: 48 65 6C 6C 6F 2C 20 77 69 64 65 20 77 6F 72 6C ... (20 bytes)"},
        {"put.asm", 0, 9, "address 0102H: 0E 02 (2 bytes)"},
        {"put.asm", 1, 2, "address 0104H: C9 (1 byte)"},
        // Not assembled: no address, no bytes.
        {"show.asm", 7, 2, ""},
    };
    ScriptedClient client = sessionIn(folder);
    client.open(show, 1, folder.uri("show.asm"));
    client.open(put, 1, folder.uri("put.asm"));
    for (std::size_t i = 0; i < cases.size(); ++i)
        client.at(static_cast<int>(i + 1), "textDocument/hover", cases[i].line, cases[i].character, Json::object(),
                  folder.uri(cases[i].file));
    client.finish();
    EXPECT_EQ(client.run(), 0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Json hover = client.result(static_cast<int>(i + 1));
        if (c.statement.empty()) {
            EXPECT_TRUE(hover.is_null()) << c.file << " " << c.line << ": " << hover;
            continue;
        }
        ASSERT_TRUE(hover.is_object()) << c.file << " " << c.line;
        // A mnemonic's facts come first, the statement's after "here: ".
        const std::string text = hover["contents"]["value"];
        const std::size_t here = text.find("\n\nhere: ");
        EXPECT_EQ(here == std::string::npos ? text : text.substr(here + 8), c.statement) << c.file << " " << c.line;
    }
}

TEST(IncludeFiles, DiagnosticsGoToAnOpenFileOrToTheIncludeLine) {
    const FixtureFolder folder;
    const std::string main = folder.uri("main.asm");
    const std::string io = folder.uri("lib/io.asm");
    const std::string undefined = "Undefined symbol UNKNOWN";

    // lib/io.asm not open: its error stands on the INCLUDE line, naming
    // the file and line, which the related location leads to.
    ScriptedClient closed = sessionIn(folder);
    closed.open(kMain, 1, main);
    closed.finish();
    closed.run();
    const std::vector<std::string> onMain = lastDiagnostics(closed, main);
    ASSERT_EQ(onMain.size(), 2u) << ::testing::PrintToString(onMain);
    EXPECT_TRUE(onMain[0].starts_with("5: lib/io.asm line 3: ")) << onMain[0];
    EXPECT_EQ(onMain[1], "6: Include file not found: nowhere.asm");
    EXPECT_EQ(lastDiagnostics(closed, io), (std::vector<std::string>{"never published"}));
    const Json published = closed.notifications("textDocument/publishDiagnostics").back();
    const Json related = published["diagnostics"][0]["relatedInformation"][0]["location"];
    EXPECT_EQ(related["uri"], io);
    EXPECT_EQ(corners(related["range"]), (std::vector<std::int64_t>{2, 8, 2, 25}));

    // Open, it gets them itself, and the INCLUDE line keeps none.
    ScriptedClient open = sessionIn(folder);
    open.open(kMain, 1, main);
    open.open(kInputOutput, 1, io);
    open.finish();
    open.run();
    EXPECT_EQ(lastDiagnostics(open, main), (std::vector<std::string>{"6: Include file not found: nowhere.asm"}));
    const std::vector<std::string> onInclude = lastDiagnostics(open, io);
    ASSERT_EQ(onInclude.size(), 1u) << ::testing::PrintToString(onInclude);
    EXPECT_TRUE(onInclude[0].starts_with("2: ")) << onInclude[0];
    EXPECT_EQ(onInclude[0].substr(3), onMain[0].substr(std::string("5: lib/io.asm line 3: ").size()));
    // Nothing was written beside the sources.
    EXPECT_EQ(folder.names(), (std::set<std::string>{"defs.asm", "lib", "lib/io.asm", "main.asm"}));
}

TEST(IncludeFiles, AChangeOfAnOpenIncludeAssemblesTheMainFileAgain) {
    const FixtureFolder folder;
    const std::string main = folder.uri("main.asm");
    const std::string defs = folder.uri("defs.asm");
    ScriptedClient client = sessionIn(folder);
    client.open(kMain, 1, main);
    client.open(kDefinitions, 1, defs);
    client.at(1, "textDocument/hover", 2, 19, Json::object(), main);
    // COUNT is renamed in the buffer alone: the file on disk keeps it.
    client.change(2, Json::array({{{"text", "COUNTER EQU     3\nBDOS    EQU     5\n"}}}), defs);
    client.at(2, "textDocument/hover", 2, 19, Json::object(), main);
    client.finish();
    client.run();

    std::vector<std::vector<std::string>> mainLines;
    for (const Json& params : client.notifications("textDocument/publishDiagnostics")) {
        if (params["uri"] != main) continue;
        std::vector<std::string> lines;
        for (const Json& item : params["diagnostics"])
            lines.push_back(std::to_string(item["range"]["start"]["line"].get<int>()));
        mainLines.push_back(lines);
    }
    ASSERT_GE(mainLines.size(), 2u);
    EXPECT_EQ(mainLines.front(), (std::vector<std::string>{"5", "6"}));
    EXPECT_EQ(mainLines.back(), (std::vector<std::string>{"2", "5", "6"}));
    EXPECT_NE(client.result(1)["contents"]["value"].get<std::string>().find("COUNT = 0003H (3)"), std::string::npos)
        << client.result(1);
    EXPECT_TRUE(client.result(2).is_null() ||
                client.result(2)["contents"]["value"].get<std::string>().find("COUNT =") == std::string::npos);
    // defs.asm, seen in the main file's assembly, is without fault.
    EXPECT_EQ(lastDiagnostics(client, defs), (std::vector<std::string>{}));
}

TEST(IncludeFiles, WhereTheSearchDoesNotReach) {
    const FixtureFolder folder;
    struct Case {
        std::string name;
        std::string uri;
        Json folders;
        std::string message;  // on line 1
    };
    const std::vector<Case> cases = {
        // A document without a file has no folder to search.
        {"untitled", "untitled:Untitled-1", Json::array(), "Include file not found: defs.asm"},
        // Without lib/ in the settings, io.asm is not found.
        {"no -I", folder.uri("main.asm"), Json::array(), "Include file not found: io.asm"},
        // A folder, or a FIFO (never opened to wait for a writer), is no file to read.
        {"a folder", folder.uri("main.asm"), Json::array({"folder"}), "Cannot open folder/io.asm: Is a directory"},
        {"a FIFO", folder.uri("main.asm"), Json::array({"fifo"}), "Cannot include fifo/io.asm: not a regular file"},
    };
    fs::create_directories(folder.path() / "folder" / "io.asm");
    fs::create_directory(folder.path() / "fifo");
    ASSERT_EQ(mkfifo((folder.path() / "fifo" / "io.asm").c_str(), 0600), 0);
    for (const Case& c : cases) {
        ScriptedClient client;
        client.request(0, "initialize",
                       {{"rootUri", folder.uri("")},
                        {"initializationOptions", {{"pellux", {{"extended", true}, {"includeFolders", c.folders}}}}}});
        client.open(c.name == "untitled" ? " INCLUDE defs.asm\n END\n" : kMain, 1, c.uri);
        client.finish();
        client.run();
        const std::vector<std::string> seen = lastDiagnostics(client, c.uri);
        ASSERT_FALSE(seen.empty()) << c.name;
        EXPECT_NE(std::find(seen.begin(), seen.end(), (c.name == "untitled" ? "0: " : "5: ") + c.message), seen.end())
            << c.name << ": " << ::testing::PrintToString(seen);
    }
}

// Two open buffers that include each other (neither on disk): each is seen
// in the other's assembly, and the session ends with both published.
TEST(IncludeFiles, OpenBuffersThatIncludeEachOther) {
    const FixtureFolder folder;
    const std::string first = folder.uri("a.asm");
    const std::string second = folder.uri("b.asm");
    ScriptedClient client = sessionIn(folder);
    client.open("        INCLUDE b.asm\nA1:     NOP\n        END\n", 1, first);
    client.open("        INCLUDE a.asm\nB1:     JMP     A1\n", 1, second);
    client.at(1, "textDocument/definition", 1, 17, Json::object(), second);
    client.finish();
    EXPECT_EQ(client.run(), 0);
    for (const std::string& uri : {first, second}) {
        const std::vector<std::string> seen = lastDiagnostics(client, uri);
        ASSERT_EQ(seen.size(), 1u) << uri << ": " << ::testing::PrintToString(seen);
        EXPECT_TRUE(seen[0].starts_with("0: INCLUDE cycle: ")) << seen[0];
    }
    EXPECT_EQ(client.result(1)["uri"], first);
}

// A file the INCLUDE did not find is found once it is open in the editor,
// and lost again when it is closed (it is on no disk).
TEST(IncludeFiles, AnIncludeFindsAFileOpenedLater) {
    const FixtureFolder folder;
    const std::string main = folder.uri("main.asm");
    const std::string extra = folder.uri("extra.asm");
    ScriptedClient client = sessionIn(folder);
    client.open("        INCLUDE extra.asm\n        JMP     X\n        END\n", 1, main);
    client.at(1, "textDocument/hover", 0, 0, Json::object(), main);
    client.open("X:      NOP\n", 1, extra);
    client.at(2, "textDocument/hover", 0, 0, Json::object(), main);
    client.notify("textDocument/didClose", {{"textDocument", {{"uri", extra}}}});
    client.finish();
    client.run();
    std::vector<std::vector<std::string>> published;
    for (const Json& params : client.notifications("textDocument/publishDiagnostics")) {
        if (params["uri"] != main) continue;
        std::vector<std::string> messages;
        for (const Json& item : params["diagnostics"]) messages.push_back(item["message"]);
        published.push_back(messages);
    }
    const std::vector<std::string> missing = {"Include file not found: extra.asm", "Undefined symbol"};
    ASSERT_EQ(published.size(), 3u) << ::testing::PrintToString(published);
    EXPECT_EQ(published[0], missing);
    EXPECT_EQ(published[1], (std::vector<std::string>{}));
    EXPECT_EQ(published[2], missing);
}

}  // namespace

// A macro of an included file: its expansions' errors stand on the calls
// of the document, the body line in the included file related; the
// definition, the calls and a rename reach across.
TEST(IncludeFiles, MacrosOfAnIncludedFileReachTheCalls) {
    const FixtureFolder folder;
    folder.write("macs.asm", "PUT MACRO X\n MVI A,X\n DB Q\n ENDM\n");
    const std::string source = " ORG 0\n INCLUDE macs.asm\n PUT 1\n PUT 2\n END\n";
    folder.write("calls.asm", source);
    const std::string calls = folder.uri("calls.asm");
    const std::string macs = folder.uri("macs.asm");
    ScriptedClient client = sessionIn(folder);
    client.open(source, 1, calls);
    client.at(1, "textDocument/definition", 3, 2, Json::object(), calls);
    client.at(2, "textDocument/rename", 2, 2, {{"newName", "EMIT"}}, calls);
    client.finish();
    client.run();
    EXPECT_EQ(lastDiagnostics(client, calls), (std::vector<std::string>{"2: Undefined symbol", "3: Undefined symbol"}));
    const std::vector<Json> published = client.notifications("textDocument/publishDiagnostics");
    ASSERT_FALSE(published.empty());
    for (const Json& diagnostic : published.back()["diagnostics"]) {
        ASSERT_EQ(diagnostic["relatedInformation"].size(), 1u);
        EXPECT_EQ(diagnostic["relatedInformation"][0]["location"]["uri"], macs);
        EXPECT_EQ(diagnostic["relatedInformation"][0]["location"]["range"]["start"]["line"], 2);
    }
    EXPECT_EQ(client.result(1)["uri"], macs);
    EXPECT_EQ(corners(client.result(1)["range"]), (std::vector<std::int64_t>{0, 0, 0, 3}));
    const Json changes = client.result(2)["changes"];
    ASSERT_TRUE(changes.contains(macs)) << changes;
    ASSERT_TRUE(changes.contains(calls)) << changes;
    EXPECT_EQ(changes[macs].size(), 1u);
    EXPECT_EQ(changes[calls].size(), 2u);
}
