// pellux-lsp as a program: standard input and output, the exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "scripted_client.h"

using pellux::lsp::testing::Json;

// POSIX leaves this declaration to the program; posix_spawn below needs it to hand the child the
// same environment.
extern char** environ;

namespace {

// What is left of a finished child: its exit code, or 128 plus the signal number if a signal ended
// it, and its standard output.
struct ProcessRun {
    int status = -1;
    std::string output;
};

// Runs the program with the session as its standard input (a file, so the
// whole session is there from the start) and reads its output to the end.
ProcessRun runProgram(const std::string& session) {
    char inputName[] = "/tmp/pellux-lsp-input-XXXXXX";
    const int input = ::mkstemp(inputName);
    EXPECT_GE(input, 0);
    // Writing leaves the file offset at the end, and the child's duplicated descriptor shares that
    // offset, so without the rewind that follows the child would read an empty session.
    EXPECT_EQ(::write(input, session.data(), session.size()), static_cast<ssize_t>(session.size()));
    ::lseek(input, 0, SEEK_SET);
    int output[2];
    EXPECT_EQ(::pipe(output), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    char program[] = PELLUX_LSP_BINARY;
    char* const arguments[] = {program, nullptr};
    pid_t child = 0;
    EXPECT_EQ(::posix_spawn(&child, program, &actions, nullptr, arguments, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    ::close(input);
    ::unlink(inputName);
    ProcessRun run;
    char chunk[4096];
    // Read returns 0 only when no write end is open, hence the parent's close of its own above.
    // The wait comes after the loop, since a child that fills the pipe blocks until someone reads.
    for (ssize_t got; (got = ::read(output[0], chunk, sizeof chunk)) > 0;)
        run.output.append(chunk, static_cast<std::size_t>(got));
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A crash stays distinct from the expected 0 and 1: signal 11 gives 139.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

std::string message(const Json& body) { return pellux::lsp::framed(body.dump()); }

TEST(ServerProcess, ExitStatusAfterShutdownOrWithout) {
    const std::string initialize =
        message({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", Json::object()}});
    const std::string shutdown = message({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}});
    const std::string exit = message({{"jsonrpc", "2.0"}, {"method", "exit"}});
    struct Case {
        std::string name;
        std::string session;
        int status;
        std::size_t responses;
    };
    // The exit notification gets no reply, so the first case expects two frames for three
    // messages; the junk adds one frame to those two.
    const Case cases[] = {
        {"shutdown and exit", initialize + shutdown + exit, 0, 2},
        {"exit alone", initialize + exit, 1, 1},
        {"the end of the input", initialize, 1, 1},
        {"nothing at all", "", 1, 0},
        {"junk, then shutdown and exit", "\x01\x02junk\r\n\r\n" + initialize + shutdown + exit, 0, 3},
    };
    for (const Case& c : cases) {
        const ProcessRun run = runProgram(c.session);
        EXPECT_EQ(run.status, c.status) << c.name;
        std::size_t responses = 0;
        // Each frame is counted by its header; the increment moves past the match just found.
        for (std::size_t at = 0; (at = run.output.find("Content-Length: ", at)) != std::string::npos; ++at) ++responses;
        EXPECT_EQ(responses, c.responses) << c.name << "\n" << run.output;
    }
}

}  // namespace
