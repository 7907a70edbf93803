// The extended language's macros seen from the editor: where the
// diagnostics of an expansion stand, the macros beside the labels, and
// the questions about a macro's name.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scripted_client.h"

namespace {

using pellux::lsp::testing::corners;
using pellux::lsp::testing::Json;
using pellux::lsp::testing::kUri;
using pellux::lsp::testing::ScriptedClient;
using Corners = std::vector<std::int64_t>;

// Lines counted from 0, as the editor counts them.
const std::string kProgram =
    " ORG 100H\n"             // 0
    "STORE MACRO REG,ADDR\n"  // 1
    " LOCAL SKIP\n"           // 2
    " JMP SKIP\n"             // 3
    " MOV M,REG\n"            // 4: Q is no register
    "SKIP: LXI H,ADDR\n"      // 5
    " ENDM\n"                 // 6
    "TWICE MACRO R\n"         // 7
    " STORE R,TABLE\n"        // 8: a call in a body
    " ENDM\n"                 // 9
    "START: STORE A,TABLE\n"  // 10
    " STORE Q,5\n"            // 11
    " TWICE Q\n"              // 12
    " REPT 2\n"               // 13
    " DB NOPE\n"              // 14
    " ENDM\n"                 // 15
    "TABLE: DS 2\n"           // 16
    " \n"                     // 17
    " END\n";                 // 18

// The calls on the client queue messages, and nothing is answered until run() delivers them in
// order. The setting travels with initialize, so it is in force before the document is opened and
// the first assembly already reads the macros.
void startExtended(ScriptedClient& client, const std::string& source = kProgram) {
    client.request(0, "initialize", {{"initializationOptions", {{"pellux", {{"extended", true}}}}}});
    client.notify("initialized");
    client.open(source);
}

// Keeps the order of the answer and any duplicates, so a caller that compares with a sorted list
// has to sort first. A null answer gives an empty list, because iterating over a null Json visits
// nothing.
std::vector<std::int64_t> linesOf(const Json& locations) {
    std::vector<std::int64_t> lines;
    for (const Json& location : locations) lines.push_back(location["range"]["start"]["line"]);
    return lines;
}

// An error of a line an expansion made stands on the outermost call (a
// REPT's opening line), with the body line related and then the inner
// call; one of the definition itself stays on its line.
TEST(Macros, DiagnosticsOfAnExpansionStandOnItsCall) {
    // "line: related lines"
    struct Case {
        std::string source;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {kProgram, {"11: 4", "12: 4 8", "13: 14", "13: 14"}},
        {" ORG 0\nM MACRO\n NOP\n ENDM ! NOP\n M\n M\n END\n", {"3:"}},
        {" ORG 0\nM MACRO X\n DB B\n ENDM\n NOP\n M\n DB C\n END\n", {"5: 2", "6:"}},  // warnings
        {" ORG 0\n IRPC C,AB\n DB C&Q\n ENDM\n END\n", {"1: 2", "1: 2"}},
    };
    for (const Case& c : cases) {
        ScriptedClient client;
        startExtended(client, c.source);
        client.finish();
        client.run();
        // A document may be published more than once, so the last publication counts as the final
        // state. The assertion that follows must stop the test on an empty list, since back() on
        // an empty vector is undefined.
        const std::vector<Json> published = client.notifications("textDocument/publishDiagnostics");
        ASSERT_FALSE(published.empty());
        std::vector<std::string> shown;
        for (const Json& diagnostic : published.back()["diagnostics"]) {
            std::string one = std::to_string(diagnostic["range"]["start"]["line"].get<int>()) + ":";
            // The field is absent on a diagnostic outside an expansion, so an empty array stands
            // in for it. Such an entry then ends at its colon, as "3:" and "6:" do in the cases.
            const Json related = diagnostic.value("relatedInformation", Json::array());
            for (const Json& other : related) {
                one += " " + std::to_string(other["location"]["range"]["start"]["line"].get<int>());
                EXPECT_EQ(other["location"]["uri"], kUri);
            }
            // The body line says what the message says.
            if (!related.empty()) {
                const std::string message = diagnostic["message"];
                EXPECT_NE(related[0]["message"].get<std::string>().find(message), std::string::npos);
            }
            // The entries keep the order in which the server published them, so the comparison
            // checks the order of the diagnostics and their number as well as their lines.
            shown.push_back(one);
        }
        EXPECT_EQ(shown, c.shown) << c.source;
    }
}

TEST(Macros, OutlineListsTheMacrosBesideTheLabelsAndNoLocalName) {
    ScriptedClient client;
    startExtended(client);
    client.request(1, "textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}});
    client.finish();
    client.run();
    std::vector<std::string> seen;
    const Json symbols = client.result(1);
    for (const Json& symbol : symbols)
        seen.push_back(symbol["name"].get<std::string>() + " " + std::to_string(symbol["kind"].get<int>()) + " " +
                       symbol["detail"].get<std::string>() + " " +
                       std::to_string(symbol["selectionRange"]["start"]["line"].get<int>()));
    // Symbol kinds are the protocol's numbers: 12 function, 13 variable. STORE is 3+1+3 = 7 bytes,
    // so from 0100H the two direct calls and the one inside TWICE reach 0115H, and the two
    // repeated DB bytes put TABLE at 0117H. The lines in error therefore keep their place in the
    // count. SKIP is missing from the list because LOCAL made it private to an expansion.
    EXPECT_EQ(seen, (std::vector<std::string>{"STORE 12 MACRO REG,ADDR 1", "TWICE 12 MACRO R 7",
                                              "START 12 0100H (256) 10", "TABLE 13 0117H (279) 16"}));
}

// From a call or the name of the MACRO line: the definition, every call
// (the one in TWICE's body too), the hover; none of it on a label.
TEST(Macros, DefinitionReferencesAndHoverOfAMacroName) {
    struct Case {
        int line, character;
        Corners definition;  // empty: none
        std::vector<std::int64_t> references;
        std::vector<std::string> hoverHas;
        std::vector<std::string> hoverHasNot;
    };
    const Case cases[] = {
        {10,
         9,
         {1, 0, 1, 5},
         {1, 8, 10, 11},
         {"STORE MACRO REG,ADDR", "defined on line 2", "called on 3 lines",
          "here: address 0100H: C3 04 01 77 21 17 01 (7 bytes)"},
         {}},
        {1, 2, {1, 0, 1, 5}, {1, 8, 10, 11}, {"STORE MACRO REG,ADDR"}, {"here:"}},
        {8, 3, {1, 0, 1, 5}, {1, 8, 10, 11}, {"STORE MACRO"}, {"here:"}},
        {12, 2, {7, 0, 7, 5}, {7, 12}, {"TWICE MACRO R", "called on 1 line", "here: address"}, {}},
        // A body line: what it is, never the bytes of an expansion.
        {5, 7, {}, {}, {"LXI"}, {"here:"}},
        {13, 2, {}, {}, {"REPT", "here: address 0115H: 00 00 (2 bytes)"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.character));
        ScriptedClient client;
        startExtended(client);
        client.at(1, "textDocument/definition", c.line, c.character);
        client.at(2, "textDocument/references", c.line, c.character, {{"context", {{"includeDeclaration", true}}}});
        client.at(3, "textDocument/hover", c.line, c.character);
        client.finish();
        client.run();
        if (c.definition.empty()) {
            EXPECT_TRUE(client.result(1).is_null()) << client.result(1);
        } else {
            EXPECT_EQ(corners(client.result(1)["range"]), c.definition);
        }
        std::vector<std::int64_t> references = linesOf(client.result(2));
        std::sort(references.begin(), references.end());
        EXPECT_EQ(references, c.references);
        const std::string hover = client.result(3)["contents"]["value"];
        for (const std::string& part : c.hoverHas) EXPECT_NE(hover.find(part), std::string::npos) << hover;
        for (const std::string& part : c.hoverHasNot) EXPECT_EQ(hover.find(part), std::string::npos) << hover;
    }
}

TEST(Macros, CompletionOffersTheMacrosDefinedAbove) {
    struct Case {
        int line;
        std::vector<std::string> macros;
    };
    const Case cases[] = {{1, {}}, {7, {"STORE"}}, {17, {"STORE", "TWICE"}}};
    for (const Case& c : cases) {
        ScriptedClient client;
        startExtended(client);
        client.at(1, "textDocument/completion", c.line, 1);
        client.finish();
        client.run();
        std::vector<std::string> macros;
        // The items are copied to a local so that they live through the loop whatever result()
        // returns; a range-for over an element of a temporary would not keep it alive. Kind 3,
        // which the loop selects, is the protocol's number for a function.
        const Json items = client.result(1)["items"];
        for (const Json& item : items)
            if (item["kind"] == 3) macros.push_back(item["label"]);
        EXPECT_EQ(macros, c.macros) << c.line;
    }
}

// "line:start+length type modifiers"; types: 2 macro (directives), 8
// function; modifier 1: declaration.
TEST(Macros, CallsColourAsFunctionsAndMacroWordsAsDirectives) {
    const std::string source = " ORG 0\nM MACRO X\n LOCAL L\nL: EXITM\n ENDM\n M 1\n IRPC C,AB\n ENDM\n END\n";
    ScriptedClient client;
    startExtended(client, source);
    client.request(1, "textDocument/semanticTokens/full", {{"textDocument", {{"uri", kUri}}}});
    client.finish();
    client.run();
    // The numbers 2 and 8 below are indices into this legend, which the server sends in its answer
    // to initialize. Checking it first ties them to their names: a reordered legend fails here and
    // not as a puzzling list of tokens.
    const Json legend = client.response(0)["result"]["capabilities"]["semanticTokensProvider"]["legend"];
    EXPECT_EQ(legend["tokenTypes"][2], "macro");
    EXPECT_EQ(legend["tokenTypes"][8], "function");
    std::vector<std::string> seen;
    const Json data = client.result(1)["data"];
    std::int64_t line = 0, start = 0;
    // A token is five integers: line delta, start delta, length, type, modifiers. The start is
    // relative to the previous token only on the same line: after M at 1:0 a delta of 2 puts MACRO
    // at 1:2. Position is summed for skipped types too, because the next delta counts from them.
    for (std::size_t i = 0; i + 4 < data.size(); i += 5) {
        const std::int64_t deltaLine = data[i];
        line += deltaLine;
        start = deltaLine == 0 ? start + data[i + 1].get<std::int64_t>() : data[i + 1].get<std::int64_t>();
        const int type = data[i + 3];
        if (type == 2 || type == 8)
            seen.push_back(std::to_string(line) + ":" + std::to_string(start) + "+" +
                           std::to_string(data[i + 2].get<int>()) + " " + std::to_string(type) + " " +
                           std::to_string(data[i + 4].get<int>()));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0:1+3 2 0", "1:0+1 8 1", "1:2+5 2 0", "2:1+5 2 0", "3:3+5 2 0",
                                              "4:1+4 2 0", "5:1+1 8 0", "6:1+4 2 0", "7:1+4 2 0", "8:1+3 2 0"}));
}

TEST(Macros, RenameEditsTheDefinitionAndEveryCallUnlessTheNameIsTaken) {
    struct Case {
        int line, character;
        std::string newName;
        std::string refusal;  // a part of it; empty: accepted
    };
    // Macros and labels share one set of names, so STORE cannot become START, nor the label START
    // become TWICE. The accepted "put" shows that the new name is written as typed, without being
    // put in upper case.
    const Case cases[] = {
        {11, 2, "PUT", ""},
        {1, 0, "put", ""},
        {11, 2, "TWICE", "already a macro"},
        {11, 2, "START", "already a label"},
        {11, 2, "MOV", "reserved"},
        {11, 2, "2X", "not a name"},
        {11, 2, "", "not a name"},
        {10, 2, "TWICE", "already a macro"},  // the label START
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newName);
        ScriptedClient client;
        startExtended(client);
        client.at(1, "textDocument/prepareRename", c.line, c.character);
        client.at(2, "textDocument/rename", c.line, c.character, {{"newName", c.newName}});
        client.finish();
        client.run();
        // Refused cases pass this check too: prepareRename judges the place under the cursor, and
        // the new name is judged by rename alone. Code -32803 below is the protocol's
        // RequestFailed.
        EXPECT_FALSE(client.result(1).is_null());
        if (!c.refusal.empty()) {
            const Json error = client.response(2)["error"];
            EXPECT_EQ(error["code"], -32803);
            EXPECT_NE(error["message"].get<std::string>().find(c.refusal), std::string::npos) << error;
            continue;
        }
        std::vector<Corners> edits;
        const Json changes = client.result(2)["changes"][kUri];
        for (const Json& edit : changes) {
            EXPECT_EQ(edit["newText"], c.newName);
            edits.push_back(corners(edit["range"]));
        }
        std::sort(edits.begin(), edits.end());
        EXPECT_EQ(edits, (std::vector<Corners>{{1, 0, 1, 5}, {8, 1, 8, 6}, {10, 7, 10, 12}, {11, 1, 11, 6}}));
    }
}

}  // namespace

namespace {

// A label given to a macro is spelled on the call, or on an IRP line: a
// rename edits it there, in a body that calls too, never on the body line
// that spells the parameter.
TEST(Macros, RenameOfALabelReachesTheArgumentsOfCalls) {
    struct Case {
        std::string source;
        int line, character;
        std::vector<std::int64_t> edited;  // lines, sorted
    };
    const Case cases[] = {
        {kProgram, 16, 2, {8, 10, 16}},
        {" ORG 0\n IRP X,<ONE,TWO>\n DW X\n ENDM\nONE: NOP\nTWO: NOP\n END\n", 4, 1, {1, 4}},
        {" ORG 0\nM MACRO\n JMP HERE\n ENDM\n M\n M\nHERE: NOP\n END\n", 6, 1, {2, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ScriptedClient client;
        startExtended(client, c.source);
        client.at(1, "textDocument/rename", c.line, c.character, {{"newName", "PLACE"}});
        client.finish();
        client.run();
        std::vector<std::int64_t> edited;
        const Json changes = client.result(1)["changes"][kUri];
        for (const Json& edit : changes) edited.push_back(edit["range"]["start"]["line"]);
        std::sort(edited.begin(), edited.end());
        EXPECT_EQ(edited, c.edited);
    }
}

}  // namespace
