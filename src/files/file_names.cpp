#include "files/file_names.h"

namespace pellux {

std::string upperCased(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

std::size_t countedDot(const std::string& name) {
    std::size_t slash = name.rfind('/');
    std::size_t componentStart = slash == std::string::npos ? 0 : slash + 1;
    if (componentStart + 1 >= name.size()) return std::string::npos;
    return name.find('.', componentStart + 1);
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
    std::size_t slash = stem.rfind('/');
    std::size_t componentStart = slash == std::string::npos ? 0 : slash + 1;
    bool hasUpper = false;
    for (std::size_t i = componentStart; i < stem.size(); ++i)
        if (stem[i] >= 'A' && stem[i] <= 'Z') hasUpper = true;
    if (hasUpper) return stem + upperExtension;
    std::string lower = upperExtension;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return stem + lower;
}

}  // namespace pellux
