#pragma once
// A real terminal for screen-mode tests: a detached tmux session of 80x25
// on its own server socket, running one shell command.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pellux::testing {

inline std::string runCommand(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

inline std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class TmuxSession {
public:
    // Starts `command` in directory `dir`; its exit status lands in dir/rc.
    // After it the shell turns on mouse reporting, which no run does: once
    // tmux shows that, it has drawn all that the command wrote before.
    TmuxSession(const std::filesystem::path& dir, const std::string& command)
        : dir_(dir), socket_("pellux-test-" + std::to_string(getpid()) + "-" + std::to_string(sessionsStarted()++)) {
        const std::string script = "cd " + shellQuoted(dir.string()) + " && " + command +
                                   "; echo $? > rc.tmp; printf '\\033[?1000h'; mv rc.tmp rc; sleep 600";
        runCommand(tmux() + " new-session -d -x 80 -y 25 " + shellQuoted(script));
    }
    ~TmuxSession() { runCommand(tmux() + " kill-server 2>/dev/null"); }

    static bool available() { return runCommand("command -v tmux").find("tmux") != std::string::npos; }

    // The rows of the screen (at least 25); with escapes, the SGR sequences as well.
    std::vector<std::string> screen(bool withEscapes = false) const {
        std::string text = runCommand(tmux() + " capture-pane -p" + (withEscapes ? " -e" : "") + " -t 0");
        std::vector<std::string> rows;
        std::istringstream lines(text);
        for (std::string row; std::getline(lines, row);) rows.push_back(row);
        rows.resize(std::max<std::size_t>(
            25, static_cast<std::size_t>(std::max(0, std::atoi(display("#{pane_height}").c_str())))));
        return rows;
    }
    // Every row the pane holds: its history above the screen, then the screen.
    std::vector<std::string> history() const {
        std::istringstream lines(runCommand(tmux() + " capture-pane -p -S - -E - -t 0"));
        std::vector<std::string> rows;
        for (std::string row; std::getline(lines, row);) rows.push_back(row);
        return rows;
    }
    // The window as the user would resize it.
    void resize(int columns, int rows) const {
        runCommand(tmux() + " resize-window -t 0 -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    }
    // The size of the pane's terminal (columns, rows) as its program reads
    // it, or (-1, -1).
    std::pair<int, int> terminalSize() const {
        const int tty = open(display("#{pane_tty}").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        struct winsize size {};
        std::pair<int, int> found{-1, -1};
        if (tty >= 0 && ioctl(tty, TIOCGWINSZ, &size) == 0) found = {size.ws_col, size.ws_row};
        if (tty >= 0) close(tty);
        return found;
    }
    // Types a line into the pane's program (a shell) and presses Enter.
    void typeLine(const std::string& text) const {
        runCommand(tmux() + " send-keys -t 0 -l " + shellQuoted(text));
        sendKeys("Enter");
    }
    std::string display(const std::string& format) const {
        std::string text = runCommand(tmux() + " display -p -t 0 " + shellQuoted(format));
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    void sendKeys(const std::string& keys) const { runCommand(tmux() + " send-keys -t 0 " + keys); }

    // Bytes typed into the pane that its program has not read yet, or -1.
    int unreadInput() const {
        const int tty = open(display("#{pane_tty}").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        int unread = -1;
        if (tty >= 0 && ioctl(tty, FIONREAD, &unread) != 0) unread = -1;
        if (tty >= 0) close(tty);
        return unread;
    }
    // Waits until the condition holds; false after the timeout.
    static bool waitUntil(const std::function<bool()>& condition, double seconds = 20) {
        for (auto end = deadline(seconds); std::chrono::steady_clock::now() < end; pause())
            if (condition()) return true;
        return false;
    }
    // Waits until the screen holds the text; false after the timeout.
    bool waitForText(const std::string& text, double seconds = 20) const {
        return waitUntil([&] { return showsText(text); }, seconds);
    }
    bool showsText(const std::string& text) const {
        for (const std::string& row : screen())
            if (row.find(text) != std::string::npos) return true;
        return false;
    }
    // The command has ended and the screen shows all it wrote.
    bool exited() const { return std::filesystem::exists(dir_ / "rc") && allDrawn(); }
    // The command's exit status once the screen shows all it wrote, or -1
    // after the timeout.
    int waitForExit(double seconds = 30) const {
        for (auto end = deadline(seconds); std::chrono::steady_clock::now() < end; pause()) {
            std::ifstream rc(dir_ / "rc");
            int status;
            if (rc >> status && allDrawn()) return status;
        }
        return -1;
    }

private:
    static std::chrono::steady_clock::time_point deadline(double seconds) {
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    }
    bool allDrawn() const { return display("#{mouse_standard_flag}") == "1"; }
    // A server of its own for each session: a new one on the socket of a
    // server just told to go would meet that server on its way out.
    static int& sessionsStarted() {
        static int started = 0;
        return started;
    }
    static void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }
    std::string tmux() const { return "tmux -L " + socket_ + " -f /dev/null"; }

    std::filesystem::path dir_;
    std::string socket_;
};

}  // namespace pellux::testing
