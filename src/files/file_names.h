#pragma once
// How the argument becomes the names of the run. The names shown on the
// console and in the listing are upper case; on the file system the names
// keep the case as typed, and an extension that pellux adds is lower case
// when the typed last path component has no upper-case letter.
#include <string>

namespace pellux {

struct NameStem {
    // The source as shown (upper case) and its stem for the output names.
    std::string sourceName;
    std::string baseName;
};

// The "." that counts is the first one of the last path component that is
// not that component's first character. Nothing is added when it exists.
NameStem formNames(const std::string& argument);
std::string upperCased(std::string text);
// The file-system name of an output or source: stem + extension, the
// extension in the case that the stem's last component calls for.
std::string withExtension(const std::string& stem, const std::string& upperExtension);
// Position of the counted "." in a name, or npos.
std::size_t countedDot(const std::string& name);

}  // namespace pellux
