#pragma once
// The saves of a set of files, for a run that assembles again after each.
// A file counts as saved once it is complete: when a program that wrote it
// closes it, or when another file is renamed onto its name (an editor that
// writes a new file and moves it over the old one). Writes still going on,
// with the file open, are no save.
#include <string>
#include <vector>

namespace pellux {

class FileWatch {
public:
    virtual ~FileWatch() = default;
    // From now on the saves of these names count, in place of the names
    // before. Throws EnvironmentError when a folder cannot be watched.
    virtual void watch(const std::vector<std::string>& names) = 0;
    // Forgets the saves so far: a run that starts now reads what they wrote.
    virtual void forget() = 0;
    // True once a watched file was saved since forget(). Cheap when nothing
    // came, so a run may ask before every source line.
    virtual bool saved() = 0;
    // Waits for a save (true) or a request to stop (false). Throws
    // EnvironmentError when a watched folder went away.
    virtual bool waitForSave() = 0;
};

}  // namespace pellux
