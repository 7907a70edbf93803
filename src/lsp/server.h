#pragma once
// The language server: JSON-RPC requests and notifications in, responses
// and published diagnostics out. Documents are assembled lazily: a storm
// of changes is applied as it comes and the latest text assembled once,
// when a request needs it or the input has nothing more ready.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "lsp/analysis.h"
#include "lsp/document_text.h"
#include "lsp/features.h"
#include "lsp/framing.h"

namespace pellux::lsp {

// JSON-RPC and LSP error codes.
namespace errors {
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kServerNotInitialized = -32002;
}  // namespace errors

class LanguageServer {
public:
    // send takes each outgoing message body (JSON), to be framed.
    explicit LanguageServer(std::function<void(std::string_view)> send, AnalysisOptions options = {});

    void handleFrame(const Frame& frame);
    // Nothing more is ready to read: assemble what changed and publish.
    void publishPending();
    bool exitRequested() const { return exitRequested_; }
    const AnalysisOptions& options() const { return options_; }
    // 0 after shutdown, 1 for an exit (or the end of the input) without.
    int exitStatus() const { return shutdownReceived_ ? 0 : 1; }

private:
    struct Document {
        DocumentText text;
        std::int64_t version = 0;
        std::optional<Analysis> analysis;  // empty: the text changed since
        bool published = false;
        std::string path;  // of its file, absolute; empty for none
    };
    // The assembly a document is seen in: that of the first other open
    // document (by URI) that INCLUDEs it, or its own.
    struct Context {
        const std::string& uri;
        Document& document;
        std::size_t file = 0;
    };

    void handleMessage(const Json& message);
    Json handleRequest(const std::string& method, const Json& params);
    void handleNotification(const std::string& method, const Json& params);
    Json initialize(const Json& params);
    // The "pellux" object of initializationOptions or of the settings of
    // workspace/didChangeConfiguration: a change assembles every document
    // again.
    void applySettings(const Json& settings);
    void changeDocument(const Json& params);

    Document& documentOf(const Json& params);
    Document* openWithPath(const std::string& path);
    const std::string* uriWithPath(const std::string& path);
    const Analysis& analysisOf(Document& document);
    Context contextOf(const std::string& uri, Document& document);
    DocumentView viewOf(const std::string& uri, Document& document);
    void publish(const std::string& uri, Document& document);
    // The document is to be assembled again, and the open files it read
    // published again.
    void invalidate(Document& document);
    // The text of the file at the path changed (or was opened or closed
    // in the editor): the documents that read it are assembled again.
    void fileChanged(const std::string& path);

    void send(const Json& message);
    void respond(const Json& id, Json result);
    void respondError(const Json& id, int code, const std::string& message);

    std::function<void(std::string_view)> send_;
    AnalysisOptions options_;
    PositionEncoding encoding_ = PositionEncoding::Utf16;
    // The workspace's folder, absolute; empty when the client names none.
    std::string workspace_;
    std::map<std::string, Document> documents_;
    bool initialized_ = false;
    bool shutdownReceived_ = false;
    bool exitRequested_ = false;
    // The refusal of the request being handled, if any.
    std::optional<RequestRefused> refused_;
};

// Reads frames from input until exit or the end of the input, writing each
// message framed to output; the status to exit with.
int serve(ByteInput& input, const std::function<void(std::string_view)>& output, AnalysisOptions options = {});

}  // namespace pellux::lsp
