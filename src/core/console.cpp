/*
 * Picks the two streams the console prompts use and reads typed bytes from them. The choice is
 * made once, inside the first call of console or consoleAtHand, and the chosen streams stay open
 * from then on.
 */
#include "core/console.hpp"

#include <cerrno>
#include <fcntl.h>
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

int readByte(std::FILE *in) {
    for (;;) {
        errno = 0;
        int const c = std::getc(in);
        if (c != EOF || !std::ferror(in) || errno != EINTR) return c;
        std::clearerr(in);
    }
}

bool consoleAtHand() { return static_cast<bool>(console()); }

}  // namespace gvx
