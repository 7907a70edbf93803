/*
 * Keeps a whole file system in one map from name to contents, with sources, sinks, scratch files
 * and claims as small objects that refer back to that map. The MemoryFileSystem must therefore
 * outlive whatever it hands out. Names pass through resolvedName before they reach the map, while
 * errors carry the name as the caller gave it. A plain sink changes its entry at once, a replacing
 * sink only on commit(), and scratch files and unreleased claims erase their entry when destroyed.
 */
#include "files/memory_files.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "files/environment_error.h"

namespace pellux {

namespace {

// Reads from a copy of the text taken at the open, so later writes to the entry do not disturb a
// read in progress; changedSinceOpened compares that copy with the entry.
class MemorySource : public ByteSource {
public:
    // text_ is looked up through the member name_, as the parameter has been moved from by then.
    // This relies on name_ being declared before text_.
    MemorySource(const std::map<std::string, std::string>& files, std::string name)
        : files_(files), name_(std::move(name)), text_(files_.at(name_)) {}
    std::size_t read(char* buffer, std::size_t n) override {
        // position_ never exceeds the size, so the subtraction cannot wrap. With 10 bytes,
        // position 8 and n = 4 this gives 2, and the next read returns 0, the end.
        std::size_t count = std::min(n, text_.size() - position_);
        std::memcpy(buffer, text_.data() + position_, count);
        position_ += count;
        return count;
    }
    void rewind() override { position_ = 0; }
    void seek(std::uint64_t offset) override {
        // An offset past the end is cut to the size, which keeps the subtraction in read() valid.
        position_ = std::min<std::size_t>(static_cast<std::size_t>(offset), text_.size());
    }
    bool changedSinceOpened() override {
        auto now = files_.find(name_);
        // Contents are compared, so a rewrite with the same text is no change, while a removed
        // entry is one.
        return now == files_.end() || now->second != text_;
    }

private:
    const std::map<std::string, std::string>& files_;
    std::string name_;
    std::string text_;
    std::size_t position_ = 0;
};

// Appends straight into the map entry. A std::map keeps references to an entry valid while others
// come and go, so the target holds as long as its own entry does.
class MemorySink : public ByteSink {
public:
    explicit MemorySink(std::string& target) : target_(target) {}
    void write(const char* data, std::size_t n) override { target_.append(data, n); }
    void close() override {}

private:
    std::string& target_;
};

// Written aside; the file of the name gets the text on commit().
class ReplacingMemorySink : public ByteSink {
public:
    ReplacingMemorySink(std::map<std::string, std::string>& files, std::string name)
        : files_(files), name_(std::move(name)) {}
    void write(const char* data, std::size_t n) override { text_.append(data, n); }
    void close() override {}
    // Until here the map is untouched: a sink destroyed without commit() leaves the old contents,
    // or no entry, as before.
    void commit() override { files_[name_] = std::move(text_); }

private:
    std::map<std::string, std::string>& files_;
    std::string name_;
    std::string text_;
};

// Written to its own entry, which goes with the file.
class ScratchMemoryFile : public ScratchFile {
public:
    // The lookup creates the entry, empty, when the name is new; createScratch passes only names
    // not in use, so the destructor erases nothing but its own file.
    ScratchMemoryFile(std::map<std::string, std::string>& files, std::string name)
        : files_(files), name_(std::move(name)), text_(files_[name_]) {}
    ~ScratchMemoryFile() override { files_.erase(name_); }
    void write(const char* data, std::size_t n) override { text_.append(data, n); }
    void close() override {}
    void rewind() override { position_ = 0; }
    std::size_t read(char* buffer, std::size_t n) override {
        // Writes append at the end and do not move position_, so reading goes on from where the
        // last read stopped.
        const std::size_t count = std::min(n, text_.size() - position_);
        std::memcpy(buffer, text_.data() + position_, count);
        position_ += count;
        return count;
    }

private:
    std::map<std::string, std::string>& files_;
    std::string name_;
    std::string& text_;
    std::size_t position_ = 0;
};

class MemoryClaim : public OutputClaim {
public:
    MemoryClaim(std::map<std::string, std::string>& files, std::string name) : files_(files), name_(std::move(name)) {}
    ~MemoryClaim() override {
        // A claim creates no entry itself, and erasing a name that was never written does nothing.
        if (!released_) files_.erase(name_);
    }
    void release() override { released_ = true; }

private:
    std::map<std::string, std::string>& files_;
    std::string name_;
    bool released_ = false;
};

// The number comes from the name alone, so callers pass the resolved name: a link and its target
// then get the same identity.
FileIdentity identityOf(const std::string& name) {
    return {1, static_cast<unsigned long long>(std::hash<std::string>{}(name))};
}

}  // namespace

std::string MemoryFileSystem::resolvedName(const std::string& name) {
    auto link = links.find(name);
    // One step only: with A -> B and B -> C, A gives B.
    return link == links.end() ? name : link->second;
}

OpenedSource MemoryFileSystem::openForReading(const std::string& name) {
    OpenedSource result;
    auto it = files.find(resolvedName(name));
    if (it == files.end()) return result;
    result.outcome = OpenOutcome::Opened;
    result.identity = identityOf(it->first);
    result.source = std::make_unique<MemorySource>(files, it->first);
    return result;
}

std::unique_ptr<ByteSink> MemoryFileSystem::createForWriting(const std::string& name) {
    auto failure = failOnCreate.find(name);
    // The failure is looked up under the name as given, not the one a link reaches, and thrown
    // before the old contents are cleared.
    if (failure != failOnCreate.end()) throw EnvironmentError(name, "cannot create", failure->second);
    std::string& target = files[resolvedName(name)];
    // Emptied at the creation, not at the first write, as an open that truncates does.
    target.clear();
    return std::make_unique<MemorySink>(target);
}

std::unique_ptr<ByteSink> MemoryFileSystem::createReplacing(const std::string& name) {
    auto failure = failOnCreate.find(name);
    if (failure != failOnCreate.end()) throw EnvironmentError(name, "cannot create", failure->second);
    return std::make_unique<ReplacingMemorySink>(files, resolvedName(name));
}

std::unique_ptr<OutputClaim> MemoryFileSystem::claimOutput(const std::string& name) {
    return std::make_unique<MemoryClaim>(files, resolvedName(name));
}

void MemoryFileSystem::checkWritable(const std::string& name) {
    if (readOnly.count(resolvedName(name))) throw EnvironmentError(name, "cannot create", "Permission denied");
}

std::unique_ptr<ScratchFile> MemoryFileSystem::createScratch(const std::string& name) {
    auto failure = failOnCreate.find(name);
    if (failure != failOnCreate.end()) throw EnvironmentError(name, "cannot create", failure->second);
    std::string scratchName;
    do {
        // The counter goes up on each try, so the first scratch file for "OUT" is "OUT.scratch1",
        // and a name already taken is passed over.
        scratchName = name + ".scratch" + std::to_string(++scratchFiles);
    } while (files.count(scratchName));
    return std::make_unique<ScratchMemoryFile>(files, scratchName);
}

bool MemoryFileSystem::identify(const std::string& name, FileIdentity& identity) {
    const std::string target = resolvedName(name);
    if (!files.count(target)) return false;
    // Set only on success; on false the caller's value stays as it was.
    identity = identityOf(target);
    return true;
}

bool MemoryFileSystem::identifyStandardStream(int descriptor, FileIdentity& identity) {
    auto stream = standardStreams.find(descriptor);
    // The stream's name goes through identify, so it may be a link, and a file that does not exist
    // gives false.
    return stream != standardStreams.end() && identify(stream->second, identity);
}

}  // namespace pellux
