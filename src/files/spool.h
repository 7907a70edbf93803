#pragma once
// Text written now and read back once later: held in memory up to a limit,
// then in a scratch file beside a given name, a file without a name of
// its own that goes when the spool does.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/byte_stream.h"

namespace pellux {

class SpoolSink final : public ByteSink {
public:
    // The scratch file, when one is needed, lies in the folder of name, and
    // its failures name name.
    SpoolSink(FileSystem& files, std::string name, std::size_t memoryLimit)
        : files_(files), name_(std::move(name)), memoryLimit_(memoryLimit) {}
    SpoolSink(const SpoolSink&) = delete;
    SpoolSink& operator=(const SpoolSink&) = delete;

    void write(const char* data, std::size_t n) override;
    void close() override;
    // Hands everything written, in order and in pieces, to take.
    void readBack(const std::function<void(std::string_view)>& take);

private:
    FileSystem& files_;
    std::string name_;
    std::size_t memoryLimit_;
    std::vector<std::string> pieces_;
    std::size_t held_ = 0;
    std::unique_ptr<ScratchFile> file_;
};

}  // namespace pellux
