#pragma once
// What /proc tells of a process the tests hold somewhere: its state, and
// the pellux process run by a terminal the test does not own (tmux).
#include <dirent.h>
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace pellux::testing {

// The state letter of /proc/PID/stat: R running, S sleeping, T stopped,
// Z a zombie, and '?' for a process that is gone.
inline char processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    for (int i = 0; i < 3 && stat >> field; ++i) {
    }
    return field.empty() ? '?' : field[0];
}

// The process of that name working in `dir`, or -1 (an ended one, a zombie,
// has no working directory left).
inline pid_t processIn(const std::filesystem::path& dir, const std::string& name) {
    DIR* proc = opendir("/proc");
    pid_t found = -1;
    for (dirent* entry; proc != nullptr && (entry = readdir(proc)) != nullptr;) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ignored;
        if (std::filesystem::read_symlink("/proc/" + pid + "/cwd", ignored) != dir) continue;
        std::ifstream comm("/proc/" + pid + "/comm");
        std::string command;
        if (comm >> command && command == name) found = std::stoi(pid);
    }
    if (proc != nullptr) closedir(proc);
    return found;
}

}  // namespace pellux::testing
