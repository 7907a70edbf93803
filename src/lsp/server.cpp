/*
 * Runs a language server session: serve reads frames, handleFrame parses them, and handleMessage
 * sends each to the request or the notification side and turns failures into error answers. Open
 * documents are kept by URI, each with a cached analysis and a mark for whether its diagnostics
 * went out. An edit, a changed setting or a closed file drops the analyses it touches, and
 * analysisOf makes them again when a view needs one. Requests other than initialize are refused
 * until it has come, and none succeeds after shutdown.
 */
#include "lsp/server.h"

#include <new>
#include <stdexcept>
#include <utility>

#include "core/version.h"
#include "lsp/file_uris.h"

namespace pellux::lsp {

namespace {

// A request for a document the client never opened.
struct UnknownDocument : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Empty, as handleMessage still has the name of the method. It is no std::exception, so it needs a
// catch of its own.
struct UnknownMethod {};

// A missing or mistyped field throws a Json::exception, which handleMessage answers as invalid
// parameters.
Position positionOf(const Json& params) {
    const Json& at = params.at("position");
    return {at.at("line").get<std::int64_t>(), at.at("character").get<std::int64_t>()};
}

// Goes down level by level, because a client may leave out any of them. False leads to UTF-16,
// which the protocol takes for granted when nothing was agreed.
bool offersUtf8(const Json& params) {
    const Json* encodings = nullptr;
    if (auto capabilities = params.find("capabilities"); capabilities != params.end() && capabilities->is_object())
        if (auto general = capabilities->find("general"); general != capabilities->end() && general->is_object())
            if (auto list = general->find("positionEncodings"); list != general->end() && list->is_array())
                encodings = &*list;
    if (encodings == nullptr) return false;
    for (const Json& encoding : *encodings)
        if (encoding.is_string() && encoding.get<std::string>() == "utf-8") return true;
    return false;
}

// The folder the client works in: its first workspace folder, or the root.
std::string workspaceOf(const Json& params) {
    // The first folder with a usable URI wins; with none, the older rootUri and then rootPath are
    // tried.
    if (const auto folders = params.find("workspaceFolders"); folders != params.end() && folders->is_array())
        for (const Json& folder : *folders)
            if (folder.is_object() && folder.contains("uri") && folder["uri"].is_string())
                return pathOfUri(folder["uri"].get<std::string>());
    if (const auto root = params.find("rootUri"); root != params.end() && root->is_string())
        return pathOfUri(root->get<std::string>());
    // This one is a plain path, not a URI, and is taken only when it begins with a slash. Without
    // any of the three the workspace is empty.
    if (const auto root = params.find("rootPath"); root != params.end() && root->is_string()) {
        const std::string path = root->get<std::string>();
        if (!path.empty() && path.front() == '/') return absolutePath(path, "");
    }
    return {};
}

}  // namespace

// The function receives the bare JSON text of a message; the framing is added by the one that
// serve passes in.
LanguageServer::LanguageServer(std::function<void(std::string_view)> send, AnalysisOptions options)
    : send_(std::move(send)), options_(std::move(options)) {}

void LanguageServer::send(const Json& message) {
    // Source bytes reach the JSON only as glyphs; anything else that is not
    // UTF-8 is replaced rather than allowed to end the session.
    send_(message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// A null result is sent as such: a JSON-RPC success must carry the result member.
void LanguageServer::respond(const Json& id, Json result) {
    send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

// The id is null when the message was too broken to tell which request it answers.
void LanguageServer::respondError(const Json& id, int code, const std::string& message) {
    send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void LanguageServer::handleFrame(const Frame& frame) {
    if (frame.kind == Frame::Kind::End) return;
    // A broken frame gets an error answer, and the session goes on with the next one.
    if (frame.kind == Frame::Kind::Malformed) {
        respondError(nullptr, errors::kParseError, "malformed message: " + frame.problem);
        return;
    }
    // The last argument turns exceptions off, so text that is not JSON comes back as a discarded
    // value.
    const Json message = Json::parse(frame.body, nullptr, false);
    if (message.is_discarded()) {
        respondError(nullptr, errors::kParseError, "the message is not JSON");
        return;
    }
    handleMessage(message);
}

void LanguageServer::handleMessage(const Json& message) {
    if (!message.is_object()) {
        respondError(nullptr, errors::kInvalidRequest, "a message is a JSON object");
        return;
    }
    const auto idField = message.find("id");
    const bool hasId = idField != message.end();
    const auto methodField = message.find("method");
    if (methodField == message.end()) {
        // A response to a request of ours (there are none) is dropped.
        if (hasId && (message.contains("result") || message.contains("error"))) return;
        respondError(hasId ? *idField : Json(nullptr), errors::kInvalidRequest, "the message has no method");
        return;
    }
    // An id that is present but null, or a number such as 1.5, is refused. The answer carries
    // null, since such an id cannot be sent back.
    if (hasId && !idField->is_number_integer() && !idField->is_string()) {
        respondError(nullptr, errors::kInvalidRequest, "an id is a number or a string");
        return;
    }
    const Json id = hasId ? *idField : Json(nullptr);
    const auto version = message.find("jsonrpc");
    // Without an id the message would be a notification, so a wrong version is dropped in silence.
    if (!methodField->is_string() || version == message.end() || *version != "2.0") {
        if (hasId) respondError(id, errors::kInvalidRequest, "not a JSON-RPC 2.0 request");
        return;
    }
    const std::string method = methodField->get<std::string>();
    // Absent parameters become an empty object. A request that needs some then fails on the
    // missing key and is answered as invalid parameters.
    const Json params = message.value("params", Json::object());
    if (!hasId) {
        try {
            handleNotification(method, params);
        } catch (const std::exception&) {
            // A notification gets no answer, not even an error.
        }
        return;
    }
    // Before an answer, the client gets the diagnostics of what it changed.
    publishPending();
    if (!initialized_ && method != "initialize") {
        respondError(id, errors::kServerNotInitialized, "the server is not initialized");
        return;
    }
    // Tested before shutdown, so a second initialize gets this message even when the server is
    // shut down.
    if (initialized_ && method == "initialize") {
        respondError(id, errors::kInvalidRequest, "the server is initialized already");
        return;
    }
    if (shutdownReceived_) {
        respondError(id, errors::kInvalidRequest, "the server is shut down");
        return;
    }
    // The member outlives a request; a refusal left by an earlier rename would otherwise be given
    // to this one.
    refused_.reset();
    // UnknownDocument and Json::exception both derive from std::exception, so the general catch
    // has to stay last or it would report them as internal errors.
    try {
        Json result = handleRequest(method, params);
        // Looked at before the result, because a refused rename also returns null.
        if (refused_) {
            respondError(id, refused_->code, refused_->message);
        } else {
            respond(id, std::move(result));
        }
    } catch (const UnknownDocument& unknown) {
        respondError(id, errors::kInvalidParams, unknown.what());
    } catch (const Json::exception& wrong) {
        respondError(id, errors::kInvalidParams, std::string("invalid parameters: ") + wrong.what());
    } catch (const UnknownMethod&) {
        respondError(id, errors::kMethodNotFound, "unknown method " + method);
    } catch (const std::exception& failure) {
        respondError(id, errors::kInternalError, failure.what());
    }
}

Json LanguageServer::initialize(const Json& params) {
    initialized_ = true;
    // Fixed here for the whole session; positions in both directions are counted in this unit.
    encoding_ = offersUtf8(params) ? PositionEncoding::Utf8 : PositionEncoding::Utf16;
    workspace_ = workspaceOf(params);
    // Has the same shape as the settings sent later, with the values under the key "pellux".
    if (const auto options = params.find("initializationOptions"); options != params.end()) applySettings(*options);
    // A change of 2 asks for edits by range instead of the whole text each time, which is what
    // changeDocument works through. The legend has to be the one semanticTokens numbers its types
    // by.
    const Json capabilities{
        {"positionEncoding", encoding_ == PositionEncoding::Utf8 ? "utf-8" : "utf-16"},
        {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
        {"hoverProvider", true},
        {"definitionProvider", true},
        {"referencesProvider", true},
        {"documentSymbolProvider", true},
        {"completionProvider", Json::object()},
        {"renameProvider", {{"prepareProvider", true}}},
        {"semanticTokensProvider", {{"legend", semanticTokensLegend()}, {"full", true}}},
    };
    return Json{{"capabilities", capabilities}, {"serverInfo", {{"name", "pellux"}, {"version", kVersion}}}};
}

Json LanguageServer::handleRequest(const std::string& method, const Json& params) {
    if (method == "initialize") return initialize(params);
    if (method == "shutdown") {
        shutdownReceived_ = true;
        return nullptr;
    }
    // Runs only in the branches that call it, so an unknown method is reported as such and not as
    // a missing textDocument.
    const auto view = [&]() {
        const std::string& uri = params.at("textDocument").at("uri").get_ref<const std::string&>();
        return viewOf(uri, documentOf(params));
    };
    if (method == "textDocument/hover") return hoverAt(view(), positionOf(params));
    if (method == "textDocument/definition") return definitionAt(view(), positionOf(params));
    if (method == "textDocument/references") {
        // A request without a context gets the declaration too.
        const bool declaration = params.value("context", Json::object()).value("includeDeclaration", true);
        return referencesAt(view(), positionOf(params), declaration);
    }
    if (method == "textDocument/documentSymbol") return documentSymbols(view());
    if (method == "textDocument/completion") return completionAt(view(), positionOf(params));
    if (method == "textDocument/prepareRename") return prepareRenameAt(view(), positionOf(params));
    if (method == "textDocument/rename")
        return renameAt(view(), positionOf(params), params.at("newName").get<std::string>(), refused_);
    if (method == "textDocument/semanticTokens/full") return semanticTokens(view());
    throw UnknownMethod{};
}

void LanguageServer::handleNotification(const std::string& method, const Json& params) {
    // Heeded in any state, even before initialize; the notifications below need a running session.
    if (method == "exit") {
        exitRequested_ = true;
        return;
    }
    if (!initialized_ || shutdownReceived_) return;
    if (method == "textDocument/didOpen") {
        const Json& item = params.at("textDocument");
        const std::string uri = item.at("uri").get<std::string>();
        // Finds the entry when the client opens the same URI twice, or makes an empty one.
        Document& document = documents_[uri];
        // Must come before the entry is overwritten: the old analysis is what tells which open
        // files have to publish again.
        invalidate(document);
        document = Document{
            DocumentText(item.at("text").get<std::string>()), item.value("version", 0), {}, false, pathOfUri(uri)};
        fileChanged(document.path);
    } else if (method == "textDocument/didChange") {
        changeDocument(params);
    } else if (method == "workspace/didChangeConfiguration") {
        if (const auto settings = params.find("settings"); settings != params.end()) applySettings(*settings);
    } else if (method == "textDocument/didClose") {
        const std::string uri = params.at("textDocument").at("uri").get<std::string>();
        const auto closed = documents_.find(uri);
        if (closed == documents_.end()) return;
        // Needs the entry's analysis, as on opening, and so comes before the erase. The path is
        // copied for the same reason.
        invalidate(closed->second);
        const std::string path = closed->second.path;
        documents_.erase(closed);
        // The documents that include it read it from disk now.
        fileChanged(path);
        // The empty list clears what the client still shows for the closed document.
        send(Json{{"jsonrpc", "2.0"},
                  {"method", "textDocument/publishDiagnostics"},
                  {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}});
    }
    // initialized, $/cancelRequest, $/setTrace and the rest: nothing to do.
}

void LanguageServer::applySettings(const Json& settings) {
    if (!settings.is_object()) return;
    const auto ours = settings.find("pellux");
    if (ours == settings.end() || !ours->is_object()) return;
    // The values are collected in a copy, so that they can be compared with the options in force
    // before anything is dropped.
    AnalysisOptions chosen = options_;
    // A setting that is not true or false leaves the one in force.
    const auto choose = [&ours](const char* name, bool& setting) {
        if (const auto value = ours->find(name); value != ours->end() && value->is_boolean())
            setting = value->get<bool>();
    };
    choose("warnings", chosen.warnings);
    choose("extended", chosen.extended);
    // A list of names, or the one in force.
    if (const auto folders = ours->find("includeFolders"); folders != ours->end() && folders->is_array()) {
        std::vector<std::string> names;
        for (const Json& folder : *folders)
            if (folder.is_string()) names.push_back(folder.get<std::string>());
        // One entry that is not a string rejects the whole list: ["inc", 5] leaves 1 name against
        // 2 entries, and the folders stay as they were.
        if (names.size() == folders->size()) chosen.includeFolders = std::move(names);
    }
    // Settings that change nothing keep the analyses already made.
    if (chosen == options_) return;
    options_ = chosen;
    for (auto& [uri, document] : documents_) invalidate(document);
}

void LanguageServer::changeDocument(const Json& params) {
    Document& document = documentOf(params);
    // The edits are made on a copy in UTF-8. If one of them is malformed the exception leaves
    // before the document is touched.
    std::string text = document.text.utf8();
    for (const Json& change : params.at("contentChanges")) {
        // A change without a range replaces the whole text, including what earlier changes of the
        // same message did.
        if (!change.contains("range")) {
            text = change.at("text").get<std::string>();
        } else {
            // Built anew for each change, because its positions refer to the text as the changes
            // before it left it.
            const DocumentText current(text);
            const Json& range = change.at("range");
            const auto positionIn = [](const Json& at) {
                return Position{at.at("line").get<std::int64_t>(), at.at("character").get<std::int64_t>()};
            };
            std::size_t start = current.utf8Offset(positionIn(range.at("start")), encoding_);
            std::size_t end = current.utf8Offset(positionIn(range.at("end")), encoding_);
            // A range given backwards is turned round, as the unsigned length below would wrap.
            if (end < start) std::swap(start, end);
            text.replace(start, end - start, change.at("text").get<std::string>());
        }
    }
    document.text = DocumentText(std::move(text));
    document.version = params.at("textDocument").value("version", document.version);
    invalidate(document);
    fileChanged(document.path);
}

// Drops the analysis and marks the document for publishing. The open files that analysis read are
// marked too, since their diagnostics may have come from it. File 0 is the document itself, so the
// walk starts at 1, and it has to happen before the reset.
void LanguageServer::invalidate(Document& document) {
    if (document.analysis)
        for (std::size_t file = 1; file < document.analysis->files.size(); ++file)
            if (Document* read = openWithPath(document.analysis->files[file].path)) read->published = false;
    document.analysis.reset();
    document.published = false;
}

void LanguageServer::fileChanged(const std::string& path) {
    // A document without a file path cannot be the target of an INCLUDE.
    if (path.empty()) return;
    // Those whose INCLUDEs looked at the path: one that found nothing
    // there may find the open file now, one that read it reads it again.
    for (auto& [uri, document] : documents_)
        if (document.path != path && document.analysis && looksAt(*document.analysis, path)) invalidate(document);
}

// The reference stays good until the document is closed. The exception's text reaches the client
// as invalid parameters.
LanguageServer::Document& LanguageServer::documentOf(const Json& params) {
    const std::string& uri = params.at("textDocument").at("uri").get_ref<const std::string&>();
    const auto found = documents_.find(uri);
    if (found == documents_.end()) throw UnknownDocument("the document " + uri + " is not open");
    return found->second;
}

// Searches the documents one by one and returns the first with that path; null when it is empty or
// not open.
LanguageServer::Document* LanguageServer::openWithPath(const std::string& path) {
    if (path.empty()) return nullptr;
    for (auto& [uri, document] : documents_)
        if (document.path == path) return &document;
    return nullptr;
}

const std::string* LanguageServer::uriWithPath(const std::string& path) {
    if (path.empty()) return nullptr;
    for (auto& [uri, document] : documents_)
        if (document.path == path) return &uri;
    return nullptr;
}

// Makes the analysis on first need and keeps it. The reference returned holds until the document
// is next invalidated.
const Analysis& LanguageServer::analysisOf(Document& document) {
    if (document.analysis) return *document.analysis;
    // The function lets an INCLUDE read the editor's text of an open file, with edits not yet
    // saved. Null tells that the file is not open.
    const DocumentPlace place{document.path, workspace_, [this](const std::string& path) -> const std::string* {
                                  const Document* open = openWithPath(path);
                                  return open ? &open->text.bytes() : nullptr;
                              }};
    document.analysis = analyse(document.text.bytes(), options_, place);
    // The open files it read show what this assembly found in them.
    for (std::size_t file = 1; file < document.analysis->files.size(); ++file)
        if (Document* read = openWithPath(document.analysis->files[file].path); read && read != &document)
            read->published = false;
    return *document.analysis;
}

// Decides whose assembly explains a document. An included file is seen through the first other
// open document that reads it, with its index there; otherwise the document stands for itself as
// file 0. The search analyses the other open documents as it goes, where they are not cached.
LanguageServer::Context LanguageServer::contextOf(const std::string& uri, Document& document) {
    // Only the extended language includes files.
    if (options_.extended && !document.path.empty())
        for (auto& [otherUri, other] : documents_) {
            if (&other == &document) continue;
            if (const auto file = fileWithPath(analysisOf(other), document.path); file && *file > 0)
                return Context{otherUri, other, *file};
        }
    return Context{uri, document, 0};
}

DocumentView LanguageServer::viewOf(const std::string& uri, Document& document) {
    const Context context = contextOf(uri, document);
    const Analysis& analysis = analysisOf(context.document);
    // The analysis comes from the context's document, while the URI and the text are those of the
    // one asked about. For an included file the two differ, and context.file tells which of the
    // files it is.
    DocumentView view{uri, document.text, analysis, encoding_, context.file, {}};
    for (std::size_t file = 0; file < analysis.files.size(); ++file) {
        const SourceFileFacts& facts = analysis.files[file];
        if (file == 0) {
            view.files.push_back({context.uri, &context.document.text, true});
        } else if (const std::string* openUri = uriWithPath(facts.path)) {
            view.files.push_back({*openUri, &documents_.at(*openUri).text, true});
        } else {
            // Points at the text kept inside the analysis, so a view must be used up before that
            // analysis is dropped.
            view.files.push_back({uriOfPath(facts.path), &facts.text, false});
        }
    }
    return view;
}

void LanguageServer::publish(const std::string& uri, Document& document) {
    const DocumentView view = viewOf(uri, document);
    send(Json{{"jsonrpc", "2.0"},
              {"method", "textDocument/publishDiagnostics"},
              {"params", {{"uri", uri}, {"version", document.version}, {"diagnostics", diagnosticsOf(view)}}}});
    // Set last, because building the view can make an analysis that reads this document and clears
    // the mark again. Set earlier, it would be lost and the document sent twice.
    document.published = true;
}

void LanguageServer::publishPending() {
    // An assembly made for one document can leave the open files it read
    // to publish again: on until none is left.
    for (bool more = true; more;) {
        // Goes through the documents until a pass publishes nothing. It comes to an end because a
        // mark is cleared here only by a new analysis, and one already made is kept.
        more = false;
        for (auto& [uri, document] : documents_)
            if (!document.published) {
                publish(uri, document);
                more = true;
            }
    }
}

int serve(ByteInput& input, const std::function<void(std::string_view)>& output, AnalysisOptions options) {
    LanguageServer server([&output](std::string_view body) { output(framed(body)); }, std::move(options));
    FrameReader reader(input);
    for (;;) {
        const Frame frame = reader.next();
        if (frame.kind == Frame::Kind::End) break;
        server.handleFrame(frame);
        if (server.exitRequested()) break;
        // Waits until no more input is at hand, so a burst of edits leads to one round of
        // diagnostics and not one for each key.
        if (!reader.ready()) server.publishPending();
    }
    return server.exitStatus();
}

}  // namespace pellux::lsp
