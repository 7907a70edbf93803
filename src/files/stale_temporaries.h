#pragma once
// Temporaries that a run killed outright (SIGKILL, a crash, a power cut)
// left beside its outputs. A live run holds each of its temporaries under
// an exclusive flock, so one whose lock can be taken at once is stale.
#include <string>

namespace pellux {

// True for ".BASE.XXXXXX": the name mkstemp gives a temporary of BASE.
bool isTemporaryNameOf(const std::string& entry, const std::string& base);

// Removes from folder the stale temporaries of base: regular files of the
// user's own, never through a symbolic link, never one locked by a run.
void removeStaleTemporaries(const std::string& folder, const std::string& base);

}  // namespace pellux
