/*
 * Converts between the editor's file URIs and file system paths, and joins or relates paths. All
 * of it works on the text alone: the disk is not consulted, so symbolic links stay unresolved and
 * a path need not exist. Paths from pathOfUri and absolutePath are normalised, so "." and ".."
 * steps do not make two spellings of one file.
 */
#include "lsp/file_uris.h"

#include <filesystem>

namespace pellux::lsp {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string normal(std::string_view path) { return std::filesystem::path(path).lexically_normal().string(); }

}  // namespace

// An empty result means that the URI names no local file.
std::string pathOfUri(std::string_view uri) {
    constexpr std::string_view kScheme = "file://";
    if (uri.size() < kScheme.size()) return {};
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if ((uri[i] >= 'A' && uri[i] <= 'Z' ? static_cast<char>(uri[i] - 'A' + 'a') : uri[i]) != kScheme[i]) return {};
    std::string_view rest = uri.substr(kScheme.size());
    // file://localhost/path names this machine as file:///path does.
    if (rest.starts_with("localhost/")) rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/') return {};
    // Cut before decoding, so that an escaped %3F or %23 remains part of the file name.
    if (const std::size_t end = rest.find_first_of("?#"); end != std::string_view::npos) rest = rest.substr(0, end);
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // A '%' without two hexadecimal digits after it is kept as it stands. %20 decodes to 2 *
        // 16 + 0 = 32, a space.
        if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 && hexValue(rest[i + 2]) >= 0) {
            path.push_back(static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2])));
            i += 2;
        } else {
            path.push_back(rest[i]);
        }
    }
    // A NUL ends a name: no file is reached by one that holds it.
    if (path.find('\0') != std::string::npos) return {};
    return normal(path);
}

std::string uriOfPath(std::string_view path) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path) {
        // Unsigned, or a byte from 80H up could give a negative index into kDigits. Escaping goes
        // byte by byte: "é" in UTF-8 becomes %C3%A9.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            uri.push_back(c);
        } else {
            uri.push_back('%');
            uri.push_back(kDigits[byte >> 4]);
            uri.push_back(kDigits[byte & 15]);
        }
    }
    return uri;
}

std::string folderOfPath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // The final slash is kept, so a file in the root has the folder "/" and an empty result can
    // only mean that the path has no slash.
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string absolutePath(std::string_view path, std::string_view base) {
    // An absolute path ignores the base.
    if (!path.empty() && path.front() == '/') return normal(path);
    std::string joined(base);
    if (!joined.empty() && joined.back() != '/') joined.push_back('/');
    return normal(joined + std::string(path));
}

std::string relativePath(std::string_view path, std::string_view folder) {
    // /w/lib/io.asm seen from /w is lib/io.asm, and /x/a.asm is ../x/a.asm. The result is empty
    // when only one of the two is absolute.
    return std::filesystem::path(path).lexically_relative(std::filesystem::path(folder)).string();
}

}  // namespace pellux::lsp
