#pragma once
// Files that must not outlive a run that dies by a signal: the temporaries
// of the outputs, and the outputs of an earlier run that an incomplete run
// must not leave behind. Their names are copied in beforehand, so that a
// signal handler removes them with lstat and unlink alone.
#include <string>

namespace pellux {

// Holds a name for removal; onlyRegular removes it only while it is a
// regular file. Returns a slot for releaseRemoval, or -1 when every slot is
// taken or the name is too long (an open of it fails anyway).
int holdForRemoval(const std::string& path, bool onlyRegular);
void releaseRemoval(int slot);
// Removes the held files and releases them. Async-signal-safe.
void removeHeldFiles();
// For the signals that end the process by default and that pellux does not
// otherwise handle (SIGPIPE, SIGQUIT, SIGALRM, ...): a handler that removes
// the held files and then lets the signal end the process as it would have.
// A signal that is ignored stays ignored.
void installRemovalOnFatalSignals();

}  // namespace pellux
