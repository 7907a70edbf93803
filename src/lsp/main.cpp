// pellux-lsp: the language server of pellux, LSP over standard input and
// output.
#include <cerrno>
#include <csignal>
#include <string_view>
#include <unistd.h>

#include "lsp/framing.h"
#include "lsp/server.h"

namespace {

// False once standard output failed (the client went away).
bool writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

}  // namespace

int main() {
    // A client that closed its end shows as a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    bool outputFailed = false;
    pellux::lsp::DescriptorInput input(STDIN_FILENO);
    const int status = pellux::lsp::serve(input, [&outputFailed](std::string_view message) {
        if (!outputFailed && !writeAll(message)) outputFailed = true;
    });
    return outputFailed ? 1 : status;
}
