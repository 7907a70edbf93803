#pragma once
#include "files/byte_stream.h"

namespace pellux {

// Files of the real file system, through unbuffered POSIX calls (the text
// files above them buffer in large chunks).
class PosixFileSystem : public FileSystem {
public:
    // stopRequested, when given, is asked after a read interrupted by a
    // signal, so a source read slowly from a pipe does not hold up a stop.
    explicit PosixFileSystem(int (*stopRequested)() = nullptr) : stopRequested_(stopRequested) {}

    OpenedSource openForReading(const std::string& name) override;
    std::unique_ptr<ByteSink> createForWriting(const std::string& name) override;
    bool identify(const std::string& name, FileIdentity& identity) override;

private:
    int (*stopRequested_)();
};

}  // namespace pellux
