#pragma once
// Raw byte streams under the text files: a real file, or memory in tests.
#include <cstddef>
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
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all n bytes or throws EnvironmentError.
    virtual void write(const char* data, std::size_t n) = 0;
    // Flushes and releases the file; throws EnvironmentError on failure.
    virtual void close() = 0;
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
    bool operator==(const FileIdentity&) const = default;
};

enum class OpenOutcome { Opened, NotFound, Failed };

struct OpenedSource {
    OpenOutcome outcome = OpenOutcome::NotFound;
    std::unique_ptr<ByteSource> source;
    FileIdentity identity;
    std::string reason;  // the system's reason when Failed
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual OpenedSource openForReading(const std::string& name) = 0;
    // An empty file under that name, replacing one; throws EnvironmentError.
    virtual std::unique_ptr<ByteSink> createForWriting(const std::string& name) = 0;
    // The identity of an existing file, following links; false when none.
    virtual bool identify(const std::string& name, FileIdentity& identity) = 0;
};

}  // namespace pellux
