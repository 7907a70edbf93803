#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <functional>

#include "files/byte_stream.h"

namespace pellux {

// Files of the real file system, through unbuffered POSIX calls (the text
// files above them buffer in large chunks).
class PosixFileSystem : public FileSystem {
public:
    // stopRequested, when given, is asked after a read or an open
    // interrupted by a signal, so a slow pipe does not hold up a stop.
    // beforeWait, when given, is called before an open or a write that may
    // wait (a FIFO, a pipe with no room), ahead of the wait hook, so that
    // what is held for the user goes out first.
    explicit PosixFileSystem(int (*stopRequested)() = nullptr, std::function<void()> beforeWait = {});
    PosixFileSystem(const PosixFileSystem&) = delete;
    PosixFileSystem& operator=(const PosixFileSystem&) = delete;

    OpenedSource openForReading(const std::string& name) override;
    std::unique_ptr<ByteSink> createForWriting(const std::string& name) override;
    std::unique_ptr<ByteSink> createReplacing(const std::string& name) override;
    void checkWritable(const std::string& name) override;
    void removeStaleTemporaries(const std::string& name) override;
    std::unique_ptr<OutputClaim> claimOutput(const std::string& name) override;
    bool identify(const std::string& name, FileIdentity& identity) override;
    bool identifyStandardStream(int descriptor, FileIdentity& identity) override;
    std::string resolvedName(const std::string& name) override;
    // Used by the files made here, which the file system outlives.
    void setWaitHook(const std::function<void()>& hook) override { waitHook_ = hook; }
    std::unique_ptr<ScratchFile> createScratch(const std::string& name) override;
    // Links in shared sticky folders are judged as this user would follow
    // them; the effective user unless a test stands in for another.
    void judgeLinksAs(uid_t user) { linkFollower_ = user; }

private:
    int (*stopRequested_)();
    uid_t linkFollower_ = ::geteuid();
    std::function<void()> beforeWait_;
    std::function<void()> waitHook_;
    // beforeWait_, then waitHook_: what the files made here call.
    std::function<void()> waits_;
};

// Opens /dev/null on each of standard input, output and error that is
// closed, so that no file of the run takes its number.
void reopenClosedStandardStreams();

}  // namespace pellux
