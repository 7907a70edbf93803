// Documents that are no programs: every request on every line still gets
// an answer, and the session goes on to its orderly end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripted_client.h"

using pellux::lsp::testing::Json;
using pellux::lsp::testing::kUri;
using pellux::lsp::testing::ScriptedClient;

namespace {

std::vector<std::string> hostileDocuments() {
    // The values 1 to 7FH except LF and CR, which would split the line. NUL is tried separately,
    // in the second document.
    std::string everyByte;
    for (int c = 1; c < 0x80; ++c)
        if (c != '\n' && c != '\r') everyByte.push_back(static_cast<char>(c));
    // Label i jumps to label 319 - i, so the first 160 jumps refer forward and the rest backward.
    std::string manyLabels;
    for (int i = 0; i < 320; ++i) manyLabels += "L" + std::to_string(i) + ": JMP L" + std::to_string(319 - i) + "\n";
    // The text with embedded NULs gives its length, 24, because the constructor would otherwise
    // stop at the first one.
    return {
        everyByte + "\n" + everyByte + "\n END\n",
        std::string("A\0B: NOP\n\tJMP\0 A\0B\n END\n", 24),
        "X: NOP\n\x1A JMP X\nY: NOP\n",  // 1AH ends the source text
        "'\n''\n'''\n''''\n DB '\n DB ''' \n DB 'a;b' ; c\n",
        ":\n::\n:: ::\n$: NOP\n+1: NOP\n JMP $\n",
        std::string(100000, 'A') + " EQU 1\n" + " MVI " + std::string(5000, 'B') + "\n",
        manyLabels + " END\n",
        "\t\t\t;\t\n    \n\n\n",
        " DB 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20\n DS 0FFFFH\n DS 0FFFFH\n ORG -1\n DW $\n END\n",
        "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80: JMP \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n",
    };
}

TEST(HostileDocuments, EveryRequestOnEveryLineIsAnswered) {
    const std::vector<std::string> methods = {"textDocument/hover",         "textDocument/definition",
                                              "textDocument/references",    "textDocument/completion",
                                              "textDocument/prepareRename", "textDocument/rename"};
    for (const std::string& document : hostileDocuments()) {
        // Each document gets a session of its own, so no state carries over from the one before.
        ScriptedClient client;
        client.initialize(Json::array({"utf-8"}));
        client.open(document);
        int id = 1;
        client.request(id++, "textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}});
        client.request(id++, "textDocument/semanticTokens/full", {{"textDocument", {{"uri", kUri}}}});
        // Lines -1 to 11 and characters -5 to 100001 reach before and beyond most texts. With 13
        // lines, 8 characters and 6 methods, that makes 624 requests besides the two for the whole
        // document. In the text with the 100000-letter label, character 100001 falls on EQU.
        for (int line = -1; line < 12; ++line)
            for (const int character : {-5, 0, 1, 3, 7, 12, 40, 100001})
                for (const std::string& method : methods)
                    client.at(id++, method, line, character, {{"newName", "FRESH"}});
        client.finish();
        // The failure message shows only the first 40 bytes, as one document is over 100000 long.
        EXPECT_EQ(client.run(), 0) << document.substr(0, 40);
        // Responses are read after the run, by the ids handed out above. An error is as good an
        // answer as a result; only silence fails.
        for (int asked = 1; asked < id; ++asked) {
            const Json response = client.response(asked);
            EXPECT_TRUE(response.contains("result") || response.contains("error")) << asked;
        }
    }
}

}  // namespace
