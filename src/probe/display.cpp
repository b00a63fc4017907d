// The displays that answer: an X server behind DISPLAY, a Wayland compositor
// behind WAYLAND_DISPLAY.  A variable that is set says only where a display
// was once; a program started on one whose server is gone fails, or prints
// an answer nobody gave.  So the socket is connected to, once per value of
// the variables, and closed again at once (nothing is sent).
#include "probe/probes.hpp"

#include "core/call.hpp"
#include "core/environment.hpp"
#include "core/process.hpp"
#include "gulvex.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace gvx {
namespace {

using Clock = std::chrono::steady_clock;

// A forwarded display (ssh's localhost:10.0) answers over the network; one
// that never answers costs at most this much, once.
constexpr int kTcpTimeoutMs = 300;

enum class Reached { Answers, Refused, NoSocket, NoAnswer, Shortage };

Reached fromError(int error) {
    if (passingShortage(error) || error == ENOBUFS) return Reached::Shortage;
    if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG) return Reached::NoSocket;
    if (error == ETIMEDOUT || error == EAGAIN || error == EINPROGRESS) return Reached::NoAnswer;
    return Reached::Refused;
}

// Waits for a non-blocking connect to end, until the deadline.
Reached finishConnect(int fd, Clock::time_point deadline) {
    for (;;) {
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return Reached::NoAnswer;
        pollfd p{fd, POLLOUT, 0};
        int const ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return fromError(errno);
        if (ready == 0) return Reached::NoAnswer;
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return fromError(errno);
        return error == 0 ? Reached::Answers : fromError(error);
    }
}

Reached connectTo(int family, sockaddr const *address, socklen_t size, Clock::time_point deadline) {
    int const fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return fromError(errno);
    Reached reached = Reached::Answers;
    // Interrupted by a caller's signal, the connection goes on being made.
    if (::connect(fd, address, size) != 0)
        reached = errno == EINPROGRESS || errno == EINTR ? finishConnect(fd, deadline) : fromError(errno);
    ::close(fd);
    return reached;
}

// `path` with a leading NUL names a socket in the abstract namespace.
Reached connectUnix(std::string const &path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return Reached::NoSocket;
    std::memcpy(address.sun_path, path.data(), path.size());
    socklen_t const size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (path[0] ? 1 : 0));
    // A local socket answers at once (one whose queue is full says so at
    // once too: no answer).
    return connectTo(AF_UNIX, reinterpret_cast<sockaddr *>(&address), size,
                     Clock::now() + std::chrono::milliseconds(kTcpTimeoutMs));
}

Reached connectTcp(std::string const &host, long port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *found = nullptr;
    std::string const service = std::to_string(port);
    int const failed = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (failed == EAI_MEMORY || (failed == EAI_SYSTEM && passingShortage(errno))) return Reached::Shortage;
    if (failed) return Reached::NoSocket;
    // One deadline for every address the name has.
    Clock::time_point const deadline = Clock::now() + std::chrono::milliseconds(kTcpTimeoutMs);
    Reached reached = Reached::NoSocket;
    for (addrinfo *a = found; a; a = a->ai_next) {
        reached = connectTo(a->ai_family, a->ai_addr, a->ai_addrlen, deadline);
        if (reached == Reached::Answers || reached == Reached::Shortage || Clock::now() >= deadline) break;
    }
    ::freeaddrinfo(found);
    return reached;
}

// DISPLAY is "[host]:number[.screen]"; no host, "unix" or "host/unix" is a
// local display (its unix socket), another host is TCP port 6000 + number.
// A name that starts with "/" is the path of a socket (macOS's launchd).
Reached reachX(std::string const &name, std::string &tried) {
    if (!name.empty() && name[0] == '/') {
        tried = "socket " + name;
        return connectUnix(name);
    }
    std::size_t const colon = name.rfind(':');
    if (colon == std::string::npos) {
        tried = "no display number";
        return Reached::NoSocket;
    }
    std::string host = name.substr(0, colon);
    char *end = nullptr;
    char const *digits = name.c_str() + colon + 1;
    long const number = std::strtol(digits, &end, 10);
    if (end == digits || (*end != '\0' && *end != '.') || *digits == '-' || *digits == '+' || number > 999999999) {
        tried = "no display number";
        return Reached::NoSocket;
    }
    if (host.size() >= 5 && host.compare(host.size() - 5, 5, "/unix") == 0) host.clear();
    if (host.empty() || host == "unix") {
        std::string const file = "/tmp/.X11-unix/X" + std::to_string(number);
#ifdef __linux__
        tried = "socket @" + file + " or " + file;
        Reached const abstract = connectUnix(std::string(1, '\0') + file);
        if (abstract == Reached::Answers || abstract == Reached::Shortage) {
            tried = "socket @" + file;
            return abstract;
        }
        Reached const named = connectUnix(file);
        // A listener that went away leaves its file: refused.  Neither
        // socket there at all: none.
        return named;
#else
        tried = "socket " + file;
        return connectUnix(file);
#endif
    }
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (number > 65535 - 6000) {
        tried = "no display number";
        return Reached::NoSocket;
    }
    tried = "TCP " + host + " port " + std::to_string(6000 + number);
    return connectTcp(host, 6000 + number);
}

// WAYLAND_DISPLAY is a socket's path, or its name in XDG_RUNTIME_DIR;
// unset, the compositor's usual "wayland-0" there is looked for.
Reached reachWayland(char const *name, char const *runtime, std::string &tried) {
    std::string path;
    if (!name) name = "wayland-0";
    if (!*name) {
        tried = "WAYLAND_DISPLAY is empty";
        return Reached::NoSocket;
    }
    if (name[0] == '/') path = name;
    else if (runtime && runtime[0] == '/') path = std::string(runtime) + "/" + name;
    else {
        tried = std::string(name) + " (XDG_RUNTIME_DIR is not set)";
        return Reached::NoSocket;
    }
    tried = "socket " + path;
    return connectUnix(path);
}

char const *because(Reached reached) {
    switch (reached) {
    case Reached::Answers: return "answers";
    case Reached::Refused: return "refused";
    case Reached::NoSocket: return "no socket";
    case Reached::NoAnswer: return "no answer in time";
    case Reached::Shortage: return "not checked (no descriptor or memory to spare)";
    }
    return "";
}

// One display's answer, kept for the values of the variables it was
// checked with; a check cut short by a shortage is not kept.
struct Check {
    bool checked = false;
    std::string key;
    bool answers = false;
    std::string report;  // what doctor shows

    template <typename Reach>
    bool ask(std::string const &now, Reach const &reach) {
        if (checked && key == now) return answers;
        std::string tried;
        Reached const reached = reach(tried);
        answers = reached == Reached::Answers;
        report = tried + ": " + because(reached);
        checked = reached != Reached::Shortage;
        key = now;
        return answers;
    }
};

Check xCheck, waylandCheck;

std::string valueOf(char const *variable) {
    char const *value = std::getenv(variable);
    return value ? std::string("=") + value : std::string();
}

}  // namespace

bool xDisplayAnswers() {
    char const *display = std::getenv("DISPLAY");
    if (!display) {
        xCheck = Check{};
        return false;
    }
    return xCheck.ask(display, [&](std::string &tried) { return reachX(display, tried); });
}

bool waylandDisplayAnswers() {
    char const *name = std::getenv("WAYLAND_DISPLAY");
    char const *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string const key = valueOf("WAYLAND_DISPLAY") + "\n" + valueOf("XDG_RUNTIME_DIR");
    return waylandCheck.ask(key, [&](std::string &tried) { return reachWayland(name, runtime, tried); });
}

char const *xDisplayReport() {
    if (!isSet("DISPLAY")) return "DISPLAY is not set";
    xDisplayAnswers();
    return xCheck.report.c_str();
}

char const *waylandDisplayReport() {
    waylandDisplayAnswers();
    return waylandCheck.report.c_str();
}

ConsoleWarning consoleWarning() {
    std::string const installed = installedDialogPrograms();
    if (installed.empty() || displayAtHand()) return {kConsoleWarningTitle, gulvex_needs};
    std::string text =
        " ___________\n"
        "/           \\ \n"
        "|  morlank  |\n"
        "|  dialogs  |\n"
        "\\_____  ____/\n"
        "      \\|\n";
    text += "Installed: " + installed + ".\nBut no display answers:\n";
    text += std::string("   X: ") + xDisplayReport() + "\n";
    text += std::string("   Wayland: ") + waylandDisplayReport() + "\n";
    text += "so the dialogs are asked in the console.";
    return {"no display! (we will try basic console input)", text};
}

char const *sessionType() {
    bool const x = xDisplayAnswers();
    bool const wayland = waylandDisplayAnswers();
    if (x && wayland) return "Wayland with Xwayland";
    if (wayland) return "Wayland only";
    if (x) return "X11";
    return "none";
}

}  // namespace gvx
