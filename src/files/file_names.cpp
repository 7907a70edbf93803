/*
 * Turns the typed argument into the upper-case names to show, the paths to try for the source and
 * the paths of the outputs. Stem and extension are split at the position countedDot gives, which
 * looks only at the last path component, so a dot in a directory name does not count. The
 * functions work on strings alone and never touch the disk: whether a candidate exists is for the
 * caller to find out.
 */
#include "files/file_names.h"

#include <algorithm>

namespace pellux {

namespace {

// Changes ASCII letters only, whatever the locale. The length stays the same, so a position found
// in one form of a name holds in the other.
std::string lowerCased(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return text;
}

std::size_t componentStart(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

bool holdsUpper(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool holdsLower(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The typed extension in the other case: upper case when it holds a
// lower-case letter, lower case otherwise.
std::string otherCase(const std::string& extension) {
    return holdsLower(extension) ? upperCased(extension) : lowerCased(extension);
}

}  // namespace

std::string upperCased(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

std::size_t countedDot(const std::string& name) {
    const std::size_t start = componentStart(name);
    // A component of one character or none has no room for a counted dot. The search starts past
    // the first character: ".prog" gives npos, "a.b/prog.v2.asm" gives 8.
    if (start + 1 >= name.size()) return std::string::npos;
    return name.find('.', start + 1);
}

NameStem formNames(const std::string& argument) {
    NameStem names;
    std::string upper = upperCased(argument);
    std::size_t dot = countedDot(upper);
    if (dot == std::string::npos) {
        names.sourceName = upper + ".ASM";
        names.baseName = upper;
    } else {
        names.sourceName = upper;
        names.baseName = upper.substr(0, dot);
    }
    return names;
}

std::string withExtension(const std::string& stem, const std::string& upperExtension) {
    const std::string component = stem.substr(componentStart(stem));
    // Directories have no say: "SRC/prog" gets the lower-case extension, and so does "123", which
    // holds no letter.
    return stem + (holdsUpper(component) ? upperExtension : lowerCased(upperExtension));
}

std::vector<SourceCandidate> sourceCandidates(const std::string& argument) {
    const std::size_t dot = countedDot(argument);
    const bool added = dot == std::string::npos;
    const std::string stem = added ? argument : argument.substr(0, dot);
    // withExtension returns the whole name, so the stem is cut off again to leave the bare
    // extension.
    const std::string extension = added ? withExtension(stem, ".ASM").substr(stem.size()) : argument.substr(dot);
    const std::size_t start = componentStart(stem);
    const std::string upperStem = stem.substr(0, start) + upperCased(stem.substr(start));

    std::vector<SourceCandidate> candidates;
    const auto add = [&candidates](std::string path, const std::string& candidateStem) {
        // "PROG.ASM" gives PROG.ASM, PROG.asm and PROG.ASM again; the third is dropped here.
        for (const SourceCandidate& earlier : candidates)
            if (earlier.path == path) return;
        candidates.push_back({std::move(path), candidateStem});
    };
    add(stem + extension, stem);
    add(stem + otherCase(extension), stem);
    add(upperStem + upperCased(extension), upperStem);
    return candidates;
}

std::string outputName(const std::string& stem, const std::string& sourcePath, const std::string& upperExtension) {
    const std::size_t dot = countedDot(sourcePath);
    const std::string extension = dot == std::string::npos ? std::string() : sourcePath.substr(dot);
    // One upper-case letter is enough: "prog.Asm" counts as upper case. With "prog.1" both tests
    // fail and the stem decides.
    if (holdsUpper(extension)) return stem + upperExtension;
    if (holdsLower(extension)) return stem + lowerCased(upperExtension);
    return withExtension(stem, upperExtension);
}

std::string stemInFolder(const std::string& folder, const std::string& stem) {
    const std::string component = stem.substr(componentStart(stem));
    if (folder.empty() || folder.back() == '/') return folder + component;
    return folder + "/" + component;
}

}  // namespace pellux
