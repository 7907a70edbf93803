#pragma once
// How the argument becomes the names of the run. The names shown on the
// console and in the listing are upper case; on the file system a source is
// looked up under the names that sourceCandidates gives, and the outputs
// take the case of the extension of the source that was found.
#include <string>
#include <vector>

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
// The file-system name of stem + extension, the extension in the case that
// the stem's last component calls for: lower case when it has no upper-case
// letter.
std::string withExtension(const std::string& stem, const std::string& upperExtension);
// Position of the counted "." in a name, or npos.
std::size_t countedDot(const std::string& name);

// A name to look the source up under, and the stem of the outputs it gives.
struct SourceCandidate {
    std::string path;
    std::string stem;
};
// In this order, each name once: the name with its extension in the case
// the rule gives (as typed, or added as withExtension adds it), the same
// with the extension in the other case, then the last path component upper
// cased (the directories as typed).
std::vector<SourceCandidate> sourceCandidates(const std::string& argument);
// The file-system name of an output of the source found at sourcePath: stem
// + extension, upper case when the source's extension holds an upper-case
// letter, lower case when it holds letters and none of them is upper case,
// and as withExtension gives it when it holds no letter.
std::string outputName(const std::string& stem, const std::string& sourcePath, const std::string& upperExtension);
// The stem moved into another folder: its last path component after it.
std::string stemInFolder(const std::string& folder, const std::string& stem);

}  // namespace pellux
