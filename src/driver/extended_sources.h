#pragma once
// Where the extended passes take their lines from: a stack of line
// sources, the source file at the bottom and one more on top for each
// INCLUDE being read (a macro expansion can be one more kind of source).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/diagnostic.h"
#include "files/byte_stream.h"
#include "files/text_files.h"

namespace pellux {

class LineSource {
public:
    virtual ~LineSource() = default;
    // The next line, tabs expanded; false at the end. The text stays until
    // the next read from this source or until the source leaves the stack.
    virtual bool readLine(std::string_view& line) = 0;
    // Where bytes [first, end) of the line just read lie in the line as read.
    virtual std::optional<ColumnRange> rawColumns(std::size_t first, std::size_t end) const = 0;
    // The file as opened, shown safely; its folder; its name resolved (cycles).
    virtual const std::string& shownName() const = 0;
    virtual const std::string& path() const = 0;  // as opened
    virtual const std::string& folder() const = 0;
    virtual const std::string& identity() const = 0;
    // The lines read from it so far.
    virtual std::uint64_t physicalLine() const = 0;
    // Its file was written to while it was read.
    virtual bool changed() const = 0;
};

// The longest chain of INCLUDEs.
inline constexpr std::size_t kMaxIncludeDepth = 64;

class LineSources {
public:
    LineSources(FileSystem& files, std::vector<std::string> includeFolders)
        : files_(files), includeFolders_(std::move(includeFolders)) {}
    // The source file, read again from its start; nothing else on the stack.
    void start(SourceFile& source, const std::string& path);
    LineSource& top() { return *stack_.back(); }
    std::size_t depth() const { return stack_.size(); }
    // Counts every change of the stack: the top is the same source while it stays.
    std::uint64_t changes() const { return changes_; }
    // Leaves the source on top, which has ended; an included file written
    // to while it was read is an EnvironmentError (the passes must read
    // the same text).
    void pop();
    // Puts the file that `name` finds on top: nothing, or why it cannot be.
    // A file read for the first time goes to inputs.
    std::optional<std::string> include(const std::string& name, std::vector<std::string>& inputs);
    // Puts a source that is no file (a macro expansion) on top.
    void push(std::unique_ptr<LineSource> source) {
        stack_.push_back(std::move(source));
        ++changes_;
    }

private:
    FileSystem& files_;
    std::vector<std::string> includeFolders_;
    std::vector<std::unique_ptr<LineSource>> stack_;
    std::uint64_t changes_ = 0;
};

}  // namespace pellux
