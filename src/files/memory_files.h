#pragma once
// An in-memory file system for tests and the fuzzer: names map to contents.
#include <map>
#include <set>
#include <string>

#include "files/byte_stream.h"

namespace pellux {

class MemoryFileSystem : public FileSystem {
public:
    std::map<std::string, std::string> files;
    // Names that fail to be created, with the reason given.
    std::map<std::string, std::string> failOnCreate;
    // Names that stand for another (a link): name -> the name it reaches.
    std::map<std::string, std::string> links;
    // The files that the standard streams (1, 2) are, by name.
    std::map<int, std::string> standardStreams;
    // How many scratch files were made, for their names.
    unsigned scratchFiles = 0;

    OpenedSource openForReading(const std::string& name) override;
    std::unique_ptr<ByteSink> createForWriting(const std::string& name) override;
    std::unique_ptr<ByteSink> createReplacing(const std::string& name) override;
    std::unique_ptr<OutputClaim> claimOutput(const std::string& name) override;
    bool identify(const std::string& name, FileIdentity& identity) override;
    bool identifyStandardStream(int descriptor, FileIdentity& identity) override;
    std::string resolvedName(const std::string& name) override;
    std::unique_ptr<ByteSink> createScratch(const std::string& name, std::string& scratchName) override;
};

}  // namespace pellux
