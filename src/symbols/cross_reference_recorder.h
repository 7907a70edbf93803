#pragma once
// Where the definitions and uses of labels are recorded, for the
// cross-reference file. Lookups and definitions are handed one only when
// records are wanted.
#include <string_view>

namespace pellux {

class CrossReferenceRecorder {
public:
    virtual ~CrossReferenceRecorder() = default;
    virtual void labelDefined(std::string_view label) = 0;
    virtual void labelUsed(std::string_view name) = 0;
};

// Hands every record to two recorders, in turn.
class CrossReferencePair final : public CrossReferenceRecorder {
public:
    CrossReferencePair(CrossReferenceRecorder& first, CrossReferenceRecorder& second)
        : first_(first), second_(second) {}
    void labelDefined(std::string_view label) override {
        first_.labelDefined(label);
        second_.labelDefined(label);
    }
    void labelUsed(std::string_view name) override {
        first_.labelUsed(name);
        second_.labelUsed(name);
    }

private:
    CrossReferenceRecorder& first_;
    CrossReferenceRecorder& second_;
};

}  // namespace pellux
