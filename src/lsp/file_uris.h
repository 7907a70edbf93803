#pragma once
// file: URIs and the paths they stand for.
#include <string>
#include <string_view>

namespace pellux::lsp {

// The absolute, lexically normal path of a file: URI; empty for any other
// URI (untitled:, a remote one) or one that names no absolute path.
std::string pathOfUri(std::string_view uri);
// The file: URI of an absolute path, its bytes percent-encoded where a URI
// may not hold them as they are.
std::string uriOfPath(std::string_view path);
// The folder of an absolute path, with its slash.
std::string folderOfPath(std::string_view path);
// An absolute path, lexically normal: relative ones are taken from base.
std::string absolutePath(std::string_view path, std::string_view base);
// An absolute path as seen from an absolute folder ("lib", "../inc", ".").
std::string relativePath(std::string_view path, std::string_view folder);

}  // namespace pellux::lsp
