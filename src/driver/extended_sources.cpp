/*
 * Keeps a stack of open source files from which the assembler takes its lines, with the main
 * source at the bottom and the file being read on top. Starting rewinds the main source and makes
 * it the only entry; an include searches folders for a name and pushes the file it finds; popping
 * drops the top entry once its lines are done with. Each of these steps raises a shared change
 * counter when it succeeds. The stack must have been started before an include or a pop, since
 * both use its top entry.
 */
#include "driver/extended_sources.h"

#include <algorithm>
#include <cctype>

#include "console/display_name.h"
#include "files/environment_error.h"

namespace pellux {

namespace {

// The slash stays on, so a name can be appended directly: "lib/a.asm" gives "lib/", and "a.asm"
// gives an empty string.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Reads through a reference in both cases: the main source is borrowed and leaves the owning
// pointer null, while an included file is owned here and closes with the entry.
class FileLines final : public LineSource {
public:
    FileLines(SourceFile& file, std::unique_ptr<SourceFile> owned, const std::string& path, std::string identity)
        : file_(file),
          owned_(std::move(owned)),
          path_(path),
          shown_(displayName(path)),
          folder_(folderOf(path)),
          identity_(std::move(identity)) {}
    bool readLine(std::string_view& line) override {
        // The count moves only after a successful read, so it is 0 before the first line and stays
        // on the last one at the end of the file.
        if (!file_.takeLine(line)) return false;
        ++physicalLine_;
        return true;
    }
    std::optional<ColumnRange> rawColumns(std::size_t first, std::size_t end) const override {
        std::size_t rawFirst = 0;
        std::size_t rawEnd = 0;
        if (!file_.rawColumns(first, end, rawFirst, rawEnd)) return std::nullopt;
        return ColumnRange{static_cast<std::uint32_t>(rawFirst), static_cast<std::uint32_t>(rawEnd)};
    }
    const std::string& shownName() const override { return shown_; }
    const std::string& path() const override { return path_; }
    const std::string& folder() const override { return folder_; }
    const std::string& identity() const override { return identity_; }
    std::uint64_t physicalLine() const override { return physicalLine_; }
    // A borrowed file reports false here, so only included files are checked for changes.
    bool changed() const override { return owned_ && owned_->changedSinceOpened(); }

private:
    SourceFile& file_;
    std::unique_ptr<SourceFile> owned_;
    std::string path_;
    std::string shown_;
    std::string folder_;
    std::string identity_;
    std::uint64_t physicalLine_ = 0;
};

// The name as written, then with its last component upper-cased.
std::vector<std::string> spellings(const std::string& name) {
    std::string upper = name;
    const std::size_t slash = upper.rfind('/');
    // Folders keep their case: "lib/defs.inc" becomes "lib/DEFS.INC".
    std::transform(upper.begin() + static_cast<std::ptrdiff_t>(slash == std::string::npos ? 0 : slash + 1), upper.end(),
                   upper.begin() + static_cast<std::ptrdiff_t>(slash == std::string::npos ? 0 : slash + 1),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper == name) return {name};
    return {name, upper};
}

}  // namespace

void LineSources::start(SourceFile& source, const std::string& path) {
    stack_.clear();
    source.rewind();
    stack_.push_back(std::make_unique<FileLines>(source, nullptr, path, files_.resolvedName(path)));
    ++changes_;
}

void LineSources::pop() {
    // Must come before the pop, which destroys the entry that knows the file and its path.
    if (stack_.back()->changed())
        throw EnvironmentError(stack_.back()->path(), "cannot assemble", "it changed during the assembly");
    stack_.pop_back();
    ++changes_;
}

std::optional<std::string> LineSources::include(const std::string& name, std::vector<std::string>& inputs) {
    if (name.empty()) return "INCLUDE without a file name";
    // The main source counts in the size, so a limit of 2 would allow two nested includes and
    // refuse the third, when the size is 3.
    if (stack_.size() > kMaxIncludeDepth)
        return "INCLUDE nested more than " + std::to_string(kMaxIncludeDepth) + " deep";
    std::vector<std::string> folders;
    if (name.front() == '/') {
        folders.emplace_back();
    } else {
        folders.push_back(top().folder());
        // An empty folder stays empty, because adding a slash would turn it into the root.
        for (const std::string& folder : includeFolders_)
            folders.push_back(folder.empty() || folder.back() == '/' ? folder : folder + "/");
    }
    for (const std::string& folder : folders) {
        // Both spellings are tried in one folder before the next folder is looked at.
        for (const std::string& spelling : spellings(name)) {
            const std::string path = folder + spelling;
            OpenedSource opened = files_.openForReading(path);
            // Only a missing file continues the search; one that exists but cannot be used ends it
            // with an error.
            if (opened.outcome == OpenOutcome::NotFound) continue;
            if (opened.outcome == OpenOutcome::Failed) return "Cannot open " + displayName(path) + ": " + opened.reason;
            if (opened.outcome == OpenOutcome::NotRegular)
                return "Cannot include " + displayName(path) + ": not a regular file";
            std::string identity = files_.resolvedName(path);
            // Compares resolved names rather than paths as written. If a includes b and b includes
            // a, the message reads "a -> b -> a".
            const auto same = std::find_if(stack_.begin(), stack_.end(),
                                           [&](const auto& source) { return source->identity() == identity; });
            if (same != stack_.end()) {
                std::string chain;
                for (auto at = same; at != stack_.end(); ++at) chain += (*at)->shownName() + " -> ";
                return "INCLUDE cycle: " + chain + displayName(path);
            }
            if (std::find(inputs.begin(), inputs.end(), path) == inputs.end()) inputs.push_back(path);
            auto file = std::make_unique<SourceFile>(std::move(opened.source), path);
            // Taken before the call, because the pointer may already be moved from when the other
            // arguments are evaluated.
            SourceFile& reader = *file;
            stack_.push_back(std::make_unique<FileLines>(reader, std::move(file), path, std::move(identity)));
            ++changes_;
            return std::nullopt;
        }
    }
    return "Include file not found: " + displayName(name);
}

}  // namespace pellux
