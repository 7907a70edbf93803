#pragma once
// Raw byte streams under the text files: a real file, or memory in tests.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pellux {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to n bytes; 0 at the end. Throws EnvironmentError on failure.
    virtual std::size_t read(char* buffer, std::size_t n) = 0;
    // Back to the first byte.
    virtual void rewind() = 0;
    // On from the byte at that offset (a source is a regular file).
    virtual void seek(std::uint64_t offset) = 0;
    // True when the file is no longer the one opened as it was then (written
    // to, touched, or another file now under its name), so that two reads of
    // it need not agree. Reads nothing.
    virtual bool changedSinceOpened() { return false; }
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all n bytes or throws EnvironmentError.
    virtual void write(const char* data, std::size_t n) = 0;
    // Flushes and releases the file; throws EnvironmentError on failure.
    virtual void close() = 0;
    // After close(): puts an output that was written under a temporary name
    // in place under its own (see FileSystem::createReplacing); nothing for
    // any other sink. Throws EnvironmentError on failure.
    virtual void commit() {}
};

// Writes the buffer to the sink and empties it, also when the write fails,
// so that no text is sent twice.
inline void writeAndEmpty(ByteSink& sink, std::string& buffer) {
    struct Empty {
        std::string& buffer;
        ~Empty() { buffer.clear(); }
    } empty{buffer};
    if (!buffer.empty()) sink.write(buffer.data(), buffer.size());
}

// Identity of a file on its file system, to tell that two names are one file.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    // A character device (/dev/null, a terminal): one that several outputs
    // may share. Not part of the identity.
    bool characterDevice = false;
    bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

// NotRegular: a FIFO, socket or device, which cannot be read twice.
enum class OpenOutcome { Opened, NotFound, NotRegular, Failed };

struct OpenedSource {
    OpenOutcome outcome = OpenOutcome::NotFound;
    std::unique_ptr<ByteSource> source;
    FileIdentity identity;
    std::string reason;  // the system's reason when Failed
};

// A file written and then read back from its start, within the run.
class ScratchFile : public ByteSink {
public:
    // Back to the first byte written.
    virtual void rewind() = 0;
    // Reads up to n bytes; 0 at the end. Throws EnvironmentError.
    virtual std::size_t read(char* buffer, std::size_t n) = 0;
};

// A run's claim on an output name: unless released (the run completed), the
// regular file that the name stands for, through symbolic links, is removed
// when the claim ends, so that no output of an earlier run outlives a run
// that did not complete. Files of any other kind are never removed, nor
// one reached through a link that checkWritable refuses.
class OutputClaim {
public:
    virtual ~OutputClaim() = default;
    virtual void release() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Opens an existing file without waiting (a FIFO with no writer), and
    // refuses one that is not a regular file.
    virtual OpenedSource openForReading(const std::string& name) = 0;
    // An empty file under that name, written in place: an existing file is
    // emptied. Throws EnvironmentError.
    virtual std::unique_ptr<ByteSink> createForWriting(const std::string& name) = 0;
    // An output that appears under its name only on commit(): written under
    // a temporary name in the folder of the file that the name stands for
    // (through symbolic links, which stay links) and renamed over it. An
    // existing file that is not a regular one (a device, a FIFO) is written
    // in place instead, never replaced. The temporary is locked while the
    // sink lives; destroyed without commit(), the sink removes it. Throws
    // EnvironmentError.
    virtual std::unique_ptr<ByteSink> createReplacing(const std::string& name) = 0;
    // Throws EnvironmentError (before anything is written) when writing
    // under the name would be refused: it leads through another user's
    // symbolic link in a shared sticky folder, or to an existing file the
    // user may not write. The create* calls refuse the same.
    virtual void checkWritable(const std::string& name) = 0;
    // Removes the temporaries that createReplacing(name) made in runs that
    // died without removing them (SIGKILL): never one of a live run.
    virtual void removeStaleTemporaries(const std::string& /*name*/) {}
    virtual std::unique_ptr<OutputClaim> claimOutput(const std::string& name) = 0;
    // The identity of an existing file, following links; false when none.
    virtual bool identify(const std::string& name, FileIdentity& identity) = 0;
    // The identity of an open standard stream (1 output, 2 error); false
    // when it has none to compare.
    virtual bool identifyStandardStream(int descriptor, FileIdentity& identity) = 0;
    // The file that writing under the name reaches, symbolic links
    // followed, its folder made absolute where it exists: two names with
    // the same answer are one file, also before it exists.
    virtual std::string resolvedName(const std::string& name) = 0;
    // Called when a read or a write of a file is about to wait (a pipe with
    // nothing to read or no room), so that what the user sees can be
    // brought up to date first; none by default.
    virtual void setWaitHook(const std::function<void()>& /*hook*/) {}
    // A scratch file to write and read back: new and empty, in the folder
    // of the name as given (never a link's target), under no name once
    // open, so that nothing is left whatever ends the process. Throws
    // EnvironmentError naming name.
    virtual std::unique_ptr<ScratchFile> createScratch(const std::string& name) = 0;
};

}  // namespace pellux
