#include "files/memory_files.h"

#include <cstring>
#include <functional>

#include "files/environment_error.h"

namespace pellux {

namespace {

class MemorySource : public ByteSource {
public:
    explicit MemorySource(const std::string& text) : text_(text) {}
    std::size_t read(char* buffer, std::size_t n) override {
        std::size_t count = std::min(n, text_.size() - position_);
        std::memcpy(buffer, text_.data() + position_, count);
        position_ += count;
        return count;
    }
    void rewind() override { position_ = 0; }

private:
    std::string text_;
    std::size_t position_ = 0;
};

class MemorySink : public ByteSink {
public:
    explicit MemorySink(std::string& target) : target_(target) {}
    void write(const char* data, std::size_t n) override { target_.append(data, n); }
    void close() override {}

private:
    std::string& target_;
};

FileIdentity identityOf(const std::string& name) {
    return {1, static_cast<unsigned long long>(std::hash<std::string>{}(name))};
}

}  // namespace

OpenedSource MemoryFileSystem::openForReading(const std::string& name) {
    OpenedSource result;
    auto it = files.find(name);
    if (it == files.end()) return result;
    result.outcome = OpenOutcome::Opened;
    result.identity = identityOf(name);
    result.source = std::make_unique<MemorySource>(it->second);
    return result;
}

std::unique_ptr<ByteSink> MemoryFileSystem::createForWriting(const std::string& name) {
    auto failure = failOnCreate.find(name);
    if (failure != failOnCreate.end()) throw EnvironmentError(name, "cannot create", failure->second);
    std::string& target = files[name];
    target.clear();
    return std::make_unique<MemorySink>(target);
}

bool MemoryFileSystem::identify(const std::string& name, FileIdentity& identity) {
    if (!files.count(name)) return false;
    identity = identityOf(name);
    return true;
}

}  // namespace pellux
