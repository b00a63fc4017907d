/*
 * Stands in for X and Wayland display servers by listening on Unix sockets where clients look for
 * one. A display owns its listening descriptor and, unless silent, a forked child that accepts
 * each connection and closes it at once; parent and child share one queue of waiting connections.
 * On a silent display, connections stay queued until the test takes them. A session points the
 * environment map it is given at such displays and keeps them alive for as long as it lives.
 */
#include "support/displays.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <poll.h>
#include <random>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/un.h>
#include <unistd.h>

namespace testkit {
namespace {

// A path starting with a zero byte is an abstract name, with no file behind it. Only a failed bind
// or listen returns -1, with errno set; other failures abort.
int listenOn(std::string const &path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) std::abort();
    std::memcpy(address.sun_path, path.data(), path.size());
    // The length counts just the bytes used: in an abstract name the zeros filling the rest of
    // sun_path would count as part of it, and clients would not find the socket.
    socklen_t const size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) std::abort();
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        // close may overwrite errno, which x() reads to tell a taken number from a real failure.
        int const error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Takes every connection and closes it, until the test's process ends.
[[noreturn]] void hangUpOnEveryone(int fd, pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent ended before prctl took effect, no signal will come, so the changed parent id
    // is the only sign.
    if (::getppid() != parent) ::_exit(0);
    // Nothing else of the test's: a pipe end kept open here would keep its
    // reader waiting for the end.
    if ((fd > 0 && ::close_range(0, static_cast<unsigned>(fd) - 1, 0) != 0) ||
        ::close_range(static_cast<unsigned>(fd) + 1, ~0U, 0) != 0) {
        // Where close_range fails, descriptors are closed one by one, up to 65536 at most.
        long const most = ::sysconf(_SC_OPEN_MAX);
        for (int other = 0; other < (most > 0 && most < 65536 ? most : 65536); ++other)
            if (other != fd) ::close(other);
    }
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, -1);
        // The descriptor does not block, so if the parent took the connection first this gives -1
        // and the loop polls again.
        int const taken = ::accept(fd, nullptr, nullptr);
        if (taken >= 0) ::close(taken);
    }
}

}  // namespace

FakeDisplay::FakeDisplay(int fd, std::string name, std::string folder, bool silent)
    : fd_(fd), name_(std::move(name)), folder_(std::move(folder)) {
    if (silent) return;
    pid_t const parent = ::getpid();
    server_ = ::fork();
    if (server_ < 0) std::abort();
    if (server_ == 0) hangUpOnEveryone(fd_, parent);
}

FakeDisplay FakeDisplay::x(bool silent) {
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<long> numbers(100000, 999999999);
    for (;;) {
        std::string const number = std::to_string(numbers(random));
        // The bind itself tests whether the number is free, so two tests cannot both get it; a
        // taken one leads to another draw.
        int const fd = listenOn(std::string(1, '\0') + "/tmp/.X11-unix/X" + number);
        if (fd >= 0) return FakeDisplay(fd, ":" + number, "", silent);
        if (errno != EADDRINUSE) std::abort();
    }
}

FakeDisplay FakeDisplay::wayland(bool silent) {
    char folder[] = "/tmp/gvx-wayland-XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    std::string const path = std::string(folder) + "/wayland-1";
    int const fd = listenOn(path);
    if (fd < 0) std::abort();
    return FakeDisplay(fd, path, folder, silent);
}

FakeDisplay::FakeDisplay(FakeDisplay &&other) noexcept
    : fd_(other.fd_), server_(other.server_), name_(std::move(other.name_)), folder_(std::move(other.folder_)) {
    // The source must own nothing, or its destructor would kill the child and remove the folder
    // now in use here.
    other.fd_ = -1;
    other.server_ = -1;
    other.folder_.clear();
}

FakeDisplay::~FakeDisplay() {
    if (server_ > 0) {
        ::kill(server_, SIGKILL);
        // Waiting also ensures that the child's copy of the socket is closed before the destructor
        // returns.
        while (::waitpid(server_, nullptr, 0) < 0 && errno == EINTR) {}
    }
    if (fd_ >= 0) ::close(fd_);
    if (!folder_.empty()) {
        ::unlink(name_.c_str());
        ::rmdir(folder_.c_str());
    }
}

void FakeDisplay::drain() const {
    for (int taken; (taken = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) ::close(taken);
}

std::string staleDisplay() {
    // Held for a moment and let go: nobody listens there afterwards.
    std::string const name = FakeDisplay::x(true).name();
    return name;
}

bool FakeDisplay::accept() const {
    int const taken = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (taken < 0) return false;
    ::close(taken);
    return true;
}

// With number 123456, ":0.1" becomes ":123456.1" and "unix:0" becomes "unix:123456";
// "localhost:10.0" gives nothing, as it names another host.
std::optional<std::string> withDisplayNumber(std::string const &display, std::string const &number) {
    std::size_t const colon = display.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string const host = display.substr(0, colon);
    if (!host.empty() && host != "unix") return std::nullopt;
    std::size_t const digits = display.find_first_not_of("0123456789", colon + 1);
    if (digits == colon + 1) return std::nullopt;
    std::string const screen = digits == std::string::npos ? "" : display.substr(digits);
    if (!screen.empty() && screen[0] != '.') return std::nullopt;
    return host + ":" + number + screen;
}

AnsweringSession::AnsweringSession(std::map<std::string, std::optional<std::string>> &env, bool displayAnswers,
                                   bool wayland) {
    auto const display = env.find("DISPLAY");
    if (displayAnswers && display != env.end() && display->second) {
        FakeDisplay fake = FakeDisplay::x();
        // When the name cannot be rewritten, DISPLAY stays as it was and the fake ends with this
        // block.
        if (std::optional<std::string> const name = withDisplayNumber(*display->second, fake.name().substr(1))) {
            display->second = *name;
            x_.emplace(std::move(fake));
        }
    }
    if (wayland) {
        wayland_.emplace(FakeDisplay::wayland());
        env["WAYLAND_DISPLAY"] = wayland_->name();
    } else if (!env.count("WAYLAND_DISPLAY")) {
        env["WAYLAND_DISPLAY"] = std::nullopt;
    }
}

}  // namespace testkit
