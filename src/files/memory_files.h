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
    // Files that the user may not write (checkWritable refuses them).
    std::set<std::string> readOnly;
    // Names that stand for another (a link): name -> the name it reaches.
    std::map<std::string, std::string> links;
    // The files that the standard streams (1, 2) are, by name.
    std::map<int, std::string> standardStreams;
    // How many scratch files were made, for their names.
    unsigned scratchFiles = 0;

    OpenedSource openForReading(const std::string& name) override;
    std::unique_ptr<ByteSink> createForWriting(const std::string& name) override;
    std::unique_ptr<ByteSink> createReplacing(const std::string& name) override;
    void checkWritable(const std::string& name) override;
    std::unique_ptr<OutputClaim> claimOutput(const std::string& name) override;
    bool identify(const std::string& name, FileIdentity& identity) override;
    bool identifyStandardStream(int descriptor, FileIdentity& identity) override;
    std::string resolvedName(const std::string& name) override;
    std::unique_ptr<ScratchFile> createScratch(const std::string& name) override;
};

}  // namespace pellux
