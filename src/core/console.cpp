#include "core/console.hpp"

#include "core/cancel.hpp"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace gvx {

Console const &console() {
    static Console const chosen = [] {
        Console c;
        if (::isatty(1)) {
            c.in = stdin;
            c.out = stdout;
            c.inFd = 0;
            return c;
        }
        // Two streams on the one terminal: a stream open for both reading
        // and writing would need a seek between the two.
        int const fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return c;
        int const outFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        std::FILE *in = ::fdopen(fd, "r");
        std::FILE *out = outFd >= 0 ? ::fdopen(outFd, "w") : nullptr;
        if (!in || !out) {
            // Once fdopen succeeds the stream owns its descriptor and fclose closes both, so close
            // is called only for a descriptor that got no stream.
            if (in) std::fclose(in);
            else ::close(fd);
            if (out) std::fclose(out);
            else if (outFd >= 0) ::close(outFd);
            return c;
        }
        c.in = in;
        c.out = out;
        c.inFd = fd;
        return c;
    }();
    return chosen;
}

namespace {

// True when the stream holds no byte already read from its descriptor: the
// next getc would read the descriptor.  Where the stream's buffer cannot be
// looked into, it may hold some, and false is the answer.
bool bufferEmpty(std::FILE *in) {
#if defined(__GLIBC__)
    return in->_IO_read_ptr >= in->_IO_read_end;
#else
    (void)in;
    return false;
#endif
}

// Waits until the terminal has a byte or the call is cancelled; false on
// cancel.
bool awaitTerminalOrCancel(std::FILE *in) {
    int const cancel = cancelDescriptor();
    if (cancel < 0) return true;
    if (cancelRequested()) return false;
    if (!bufferEmpty(in)) return true;
    pollfd ends[2] = {{::fileno(in), POLLIN, 0}, {cancel, POLLIN, 0}};
    while (::poll(ends, 2, -1) < 0)
        if (errno != EINTR) return true;
    return (ends[1].revents & POLLIN) == 0;
}

}  // namespace

int readByte(std::FILE *in) {
    for (;;) {
        if (!awaitTerminalOrCancel(in)) return EOF;
        errno = 0;
        int const c = std::getc(in);
        if (c != EOF || !std::ferror(in) || errno != EINTR) return c;
        std::clearerr(in);
    }
}

bool consoleAtHand() { return static_cast<bool>(console()); }

}  // namespace gvx
