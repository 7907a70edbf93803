/*
 * Serves the assembler's reads from an in-memory map keyed by resolved path, which starts with the
 * document and grows as INCLUDEs are opened. A file is loaded once, from the editor's buffer or
 * else from disk, and later reads get that same text. Paths are noted as they are tried, so the
 * caller can tell which files matter to the result.
 */
#include "lsp/document_files.h"

#include "files/environment_error.h"
#include "files/posix_files.h"
#include "lsp/diagnostics_bridge.h"
#include "lsp/file_uris.h"

namespace pellux::lsp {

namespace {

// The whole of a file from disk, or why it cannot be read.
OpenedSource readWhole(const std::string& path, std::string& text) {
    PosixFileSystem disk;
    OpenedSource opened = disk.openForReading(path);
    if (opened.outcome != OpenOutcome::Opened) return opened;
    try {
        char buffer[65536];
        // A read of 0 bytes ends the file. If a later read throws, text may already hold a part,
        // so it counts only when the outcome is Opened.
        for (std::size_t got; (got = opened.source->read(buffer, sizeof buffer)) != 0;) text.append(buffer, got);
    } catch (const EnvironmentError& failure) {
        OpenedSource failed;
        failed.outcome = OpenOutcome::Failed;
        failed.reason = failure.what();
        return failed;
    }
    return opened;
}

}  // namespace

DocumentFiles::DocumentFiles(std::string_view text, std::string documentPath, OpenTexts openTexts)
    : documentPath_(std::move(documentPath)), folder_(folderOfPath(documentPath_)), openTexts_(std::move(openTexts)) {
    // resolvedName needs documentPath_, which the initialisers have already set.
    files[resolvedName(std::string(kDocumentSourceName))] = std::string(text);
}

std::string DocumentFiles::resolvedName(const std::string& name) {
    if (name == kDocumentSourceName) return documentPath_.empty() ? name : documentPath_;
    // Without a folder a relative name stays as it is, and openForReading then turns it away for
    // not starting with '/'.
    if (name.empty() || (name.front() != '/' && folder_.empty())) return name;
    // For the document /w/a.asm, the name lib/io.asm becomes /w/lib/io.asm.
    return absolutePath(name, folder_);
}

OpenedSource DocumentFiles::openForReading(const std::string& name) {
    const std::string path = resolvedName(name);
    if (files.count(path) != 0 || name == kDocumentSourceName) return MemoryFileSystem::openForReading(name);
    if (path.empty() || path.front() != '/') return {};
    // Noted before the read, so a missing file is listed too and its later appearance can be
    // noticed.
    lookedAt_.insert(path);
    std::string text;
    // An open buffer wins over the disk, so unsaved edits are assembled.
    if (const std::string* open = openTexts_ ? openTexts_(path) : nullptr) {
        text = *open;
    } else if (OpenedSource opened = readWhole(path, text); opened.outcome != OpenOutcome::Opened) {
        // Nothing is stored on failure, so the next open of this name tries again.
        return opened;
    }
    files[path] = std::move(text);
    return MemoryFileSystem::openForReading(name);
}

const std::string* DocumentFiles::textOf(const std::string& name) {
    const auto found = files.find(resolvedName(name));
    return found == files.end() ? nullptr : &found->second;
}

}  // namespace pellux::lsp
