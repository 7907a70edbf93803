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

}  // namespace pellux
