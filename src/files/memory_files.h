#pragma once
// An in-memory file system for tests and the fuzzer: names map to contents.
#include <map>
#include <string>

#include "files/byte_stream.h"

namespace pellux {

class MemoryFileSystem : public FileSystem {
public:
    std::map<std::string, std::string> files;
    // Names that fail to be created, with the reason given.
    std::map<std::string, std::string> failOnCreate;

    OpenedSource openForReading(const std::string& name) override;
    std::unique_ptr<ByteSink> createForWriting(const std::string& name) override;
    bool identify(const std::string& name, FileIdentity& identity) override;
};

}  // namespace pellux
