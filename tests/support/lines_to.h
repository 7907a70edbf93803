#pragma once
// Standard error in memory: each line, once formed, handed to a function.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "console/line_sink.h"

namespace pellux::testing {

class LinesTo final : public LineSink {
public:
    explicit LinesTo(std::function<void(const std::string&)> take) : take_(std::move(take)) {}
    void append(std::string_view piece) override { line_ += piece; }
    void endLine() override {
        take_(line_);
        line_.clear();
    }

private:
    std::function<void(const std::string&)> take_;
    std::string line_;
};

}  // namespace pellux::testing
