#pragma once
// The files an analysis reads: the document's text under its own name,
// and the files it INCLUDEs, each from the editor's buffer when it is open
// there, otherwise from disk. Names are taken from the document's folder,
// as a run in that folder would take them. Nothing is ever written to
// disk: the outputs of the run stay in memory.
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "files/memory_files.h"

namespace pellux::lsp {

// The bytes of the open document whose file has this absolute path;
// nullptr when none is open.
using OpenTexts = std::function<const std::string*(const std::string& path)>;

class DocumentFiles final : public MemoryFileSystem {
public:
    // documentPath: the document's file, absolute; empty when it has none
    // (then only absolute names reach a file).
    DocumentFiles(std::string_view text, std::string documentPath, OpenTexts openTexts);

    OpenedSource openForReading(const std::string& name) override;
    // The absolute path a name reaches: that of the document for its own.
    std::string resolvedName(const std::string& name) override;
    // The bytes read under a name; nullptr for one never read.
    const std::string* textOf(const std::string& name);
    // Every absolute path looked at, found or not: a file that appears,
    // goes or changes under one of them can change the assembly.
    const std::set<std::string>& pathsLookedAt() const { return lookedAt_; }

private:
    std::string documentPath_;
    std::string folder_;
    OpenTexts openTexts_;
    std::set<std::string> lookedAt_;
};

}  // namespace pellux::lsp
