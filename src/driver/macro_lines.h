#pragma once
// A macro expansion as one more source on the stack of the extended
// passes: its lines come from the body, replaced as they are read, and
// each names the line of the body it came from and the line that called it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "driver/extended_sources.h"
#include "extended/macros.h"

namespace pellux {

// Where an expansion was asked for: a call, or the ENDM of a REPT, IRP or IRPC.
struct CallSite {
    std::string file;
    std::uint64_t physicalLine = 0;
    std::int64_t listingLine = 0;
};

class MacroLines final : public LineSource {
public:
    MacroLines(std::shared_ptr<const extended::MacroBody> body, extended::ExpansionPlan plan, CallSite call,
               std::uint32_t& localCounter)
        : expansion_(std::move(body), std::move(plan)), call_(std::move(call)), localCounter_(localCounter) {}
    bool readLine(std::string_view& line) override {
        if (!expansion_.next(line_, localCounter_)) return false;
        line = line_;
        return true;
    }
    // A replaced line has no columns in the file.
    std::optional<ColumnRange> rawColumns(std::size_t, std::size_t) const override { return std::nullopt; }
    const std::string& shownName() const override { return expansion_.body().file; }
    const std::string& path() const override { return expansion_.body().file; }
    const std::string& folder() const override { return expansion_.body().folder; }
    const std::string& identity() const override { return kNoIdentity; }
    std::uint64_t physicalLine() const override { return expansion_.bodyLine().physicalLine; }
    bool changed() const override { return false; }

    const extended::ExpansionPlan& plan() const { return expansion_.plan(); }
    // The call, then the body line of the line read last.
    std::array<RelatedLocation, 2> related() const {
        const extended::BodyLine& line = expansion_.bodyLine();
        return {{{.role = RelatedRole::MacroCall,
                  .file = call_.file,
                  .physicalLine = call_.physicalLine,
                  .listingLine = static_cast<std::uint64_t>(call_.listingLine)},
                 {.role = RelatedRole::MacroBodyLine,
                  .file = expansion_.body().file,
                  .physicalLine = line.physicalLine,
                  .listingLine = static_cast<std::uint64_t>(line.listingLine)}}};
    }

private:
    static inline const std::string kNoIdentity;
    extended::Expansion expansion_;
    std::string line_;  // the line read last
    CallSite call_;
    std::uint32_t& localCounter_;
};

}  // namespace pellux

namespace pellux {

// The body between a MACRO, REPT, IRP or IRPC line and its ENDM, as it is read.
struct BodyRecording {
    extended::ExpansionPlan plan;
    bool faulty = false;
    std::shared_ptr<extended::MacroBody> body;
    int depth = 1;                // bodies opened and not closed, this one included
    std::size_t sourceDepth = 0;  // the body ends with the source it began in
    CallSite opening;             // the MACRO, REPT, IRP or IRPC line
    std::uint64_t lineIndex = 0;  // of the opening line in its pass
};

}  // namespace pellux
