#include "console/descriptor_sink.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "console/signals.h"

namespace pellux {

bool writableSoon(int fd) {
    struct pollfd p {};
    p.fd = fd;
    p.events = POLLOUT;
    return poll(&p, 1, 100) > 0 && (p.revents & POLLOUT) != 0;
}

void DescriptorSink::write(const char* data, std::size_t n) {
    while (n > 0 && failure_ == 0) {
        std::size_t chunk = n;
        if (signals::stopping()) {
            if (!writableSoon(fd_)) return;
            chunk = std::min<std::size_t>(n, PIPE_BUF);  // taken without waiting
        }
        const ssize_t written = ::write(fd_, data, chunk);
        if (written >= 0) {
            data += written;
            n -= static_cast<std::size_t>(written);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            struct pollfd p {};
            p.fd = fd_;
            p.events = POLLOUT;
            poll(&p, 1, signals::stopping() ? 100 : -1);
        } else if (errno != EINTR) {
            failure_ = errno;
        }
    }
}

}  // namespace pellux
