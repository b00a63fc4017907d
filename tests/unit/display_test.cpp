// The displays that answer: which sockets DISPLAY and WAYLAND_DISPLAY lead
// to, that a display counts only when its socket accepts a connection, that
// the answer is kept, and that a check costs a bounded time.
#include "gulvex.h"
#include "probe/probes.hpp"
#include "support/displays.hpp"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using testkit::FakeDisplay;
using testkit::runScenario;
using testkit::Scenario;
using testkit::StandIns;

namespace {

using Env = std::map<std::string, std::optional<std::string>>;

// Unsets the variables first and applies those of the case afterwards, so the case wins and
// nothing of the desktop the tests run on can answer in its place.
Scenario bare(Env extra) {
    Scenario s;
    s.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"XDG_RUNTIME_DIR", std::nullopt},
             {"SSH_TTY", std::nullopt}, {"GVX_TEST_SYSNAME", std::nullopt}};
    for (auto const &[k, v] : extra) s.env[k] = v;
    s.displayAnswers = false;  // the cases make their own sockets
    return s;
}

// A TCP listener on the loopback; its port.
struct TcpListener {
    int fd = -1;
    int port = 0;
    // The port is left at 0, so the kernel picks a free one and getsockname reads it back. A
    // failure aborts, because the ASSERT macros return from the function and cannot be used in a
    // constructor.
    explicit TcpListener(int backlog) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), size) != 0 || ::listen(fd, backlog) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) != 0)
            std::abort();
        port = ntohs(a.sin_port);
    }
    ~TcpListener() { ::close(fd); }
    std::string display() const { return "127.0.0.1:" + std::to_string(port - 6000); }
};

// A socket file nobody listens on any more.
std::string staleSocketFile(std::string const &path) {
    // bind creates the file and close leaves it behind: the path still exists, but a connection to
    // it is refused.
    int const fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The structure starts zeroed and its last byte is not written, so the path stays terminated;
    // a longer one would be cut.
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) std::abort();
    ::close(fd);
    return path;
}

// One digit for X, one for Wayland, then the session type: "10 X11" means that only the X display
// answers.
std::string answers() {
    return std::to_string(gulvex_probe("xDisplayAnswers")) + std::to_string(gulvex_probe("waylandDisplayAnswers")) +
           " " + gulvex_probeText("sessionType");
}

}  // namespace

TEST(Displays, AnAnswerComesOnlyFromASocketThatAcceptsTheConnection) {
    StandIns s;  // a scratch folder for the Wayland sockets
    FakeDisplay const x = FakeDisplay::x();
    FakeDisplay const wayland = FakeDisplay::wayland();
    // Drops the leading colon, so that the cases can put other hosts before the number or a screen
    // after it.
    std::string const number = x.name().substr(1);
    // The socket path is split at its last slash, to offer the folder in XDG_RUNTIME_DIR and the
    // name in WAYLAND_DISPLAY separately.
    std::string const runtime = wayland.name().substr(0, wayland.name().rfind('/'));
    std::string const socketName = wayland.name().substr(runtime.size() + 1);
    TcpListener const tcp(8);
    // The listener is closed when the lambda returns. What is left is a port that was free to bind
    // a moment ago and now refuses connections.
    int const closedPort = [] {
        TcpListener const gone(1);
        return gone.port;
    }();
    std::string const stale = staleSocketFile(s.file("wayland-stale"));
    ::mkdir(s.file("run").c_str(), 0700);
    std::string const wayland0 = s.file("run/wayland-0");
    int const listener0 = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, wayland0.c_str(), sizeof a.sun_path - 1);
        ASSERT_EQ(::bind(listener0, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        // Nothing accepts on this socket. The kernel completes a connection while the queue has
        // room, and that is enough for the check.
        ASSERT_EQ(::listen(listener0, 8), 0);
    }

    // The two cases with the folder "run" differ only in WAYLAND_DISPLAY: unset, it leads to
    // wayland-0; set but empty, it leads nowhere, although the same socket is listening.
    struct Case {
        char const *what;
        Env env;
        char const *expected;
    } const cases[] = {
        {"a local display", {{"DISPLAY", ":" + number}}, "10 X11"},
        {"a local display with its screen", {{"DISPLAY", ":" + number + ".0"}}, "10 X11"},
        {"the unix host", {{"DISPLAY", "unix:" + number}}, "10 X11"},
        {"a host's unix socket", {{"DISPLAY", "somehost/unix:" + number}}, "10 X11"},
        {"a local display nobody serves", {{"DISPLAY", ":" + std::to_string(std::atol(number.c_str()) + 1)}}, "00 none"},
        {"a forwarded display over TCP", {{"DISPLAY", tcp.display()}}, "10 X11"},
        {"a forwarded display whose port is closed", {{"DISPLAY", "127.0.0.1:" + std::to_string(closedPort - 6000)}},
         "00 none"},
        {"an empty DISPLAY", {{"DISPLAY", ""}}, "00 none"},
        {"no display number", {{"DISPLAY", "localhost"}}, "00 none"},
        {"a display number that is no number", {{"DISPLAY", ":x"}}, "00 none"},
        {"Wayland by its path", {{"WAYLAND_DISPLAY", wayland.name()}}, "01 Wayland only"},
        {"Wayland by its name", {{"WAYLAND_DISPLAY", socketName}, {"XDG_RUNTIME_DIR", runtime}}, "01 Wayland only"},
        {"a name without its folder", {{"WAYLAND_DISPLAY", socketName}}, "00 none"},
        {"wayland-0 when WAYLAND_DISPLAY is unset", {{"XDG_RUNTIME_DIR", s.file("run")}}, "01 Wayland only"},
        {"an empty WAYLAND_DISPLAY", {{"WAYLAND_DISPLAY", ""}, {"XDG_RUNTIME_DIR", s.file("run")}}, "00 none"},
        {"a socket left behind", {{"WAYLAND_DISPLAY", stale}}, "00 none"},
        {"not a socket", {{"WAYLAND_DISPLAY", s.file("run")}}, "00 none"},
        {"Wayland with Xwayland", {{"WAYLAND_DISPLAY", wayland.name()}, {"DISPLAY", ":" + number}},
         "11 Wayland with Xwayland"},
    };
    for (Case const &c : cases) {
        auto const out = runScenario(bare(c.env), answers);
        EXPECT_EQ(out.value, c.expected) << c.what << "\n" << out.describe();
    }
    ::close(listener0);
}

// The check is made once for the values of the variables; a new value is
// checked afresh.  The listener counts the connections made.
TEST(Displays, EachDisplayIsCheckedOncePerValue) {
    FakeDisplay const first = FakeDisplay::x(true);
    FakeDisplay const second = FakeDisplay::x(true);
    auto const out = runScenario(bare({{"DISPLAY", first.name()}}), [&] {
        std::string r;
        // Three questions for one value, then three after the change; both displays answer, so the
        // result is six ones whether or not an answer is kept. The connection counts below tell
        // the difference.
        for (int i = 0; i < 3; ++i) r += std::to_string(gvx::graphicMode());
        ::setenv("DISPLAY", second.name().c_str(), 1);
        for (int i = 0; i < 3; ++i) r += std::to_string(gvx::graphicMode());
        return r;
    });
    EXPECT_EQ(out.value, "111111");
    // Takes the waiting connections until accept gives a false result, and so counts how often the
    // display was contacted.
    auto const accepted = [](FakeDisplay const &d) {
        int n = 0;
        while (d.accept()) ++n;
        return n;
    };
    EXPECT_EQ(accepted(first), 1);
    EXPECT_EQ(accepted(second), 1);
}

// A forwarded display whose far end never completes the connection (its
// queue is full, the server hangs) costs the timeout once, and then
// nothing.
TEST(Displays, AForwardedDisplayThatNeverAnswersCostsTheTimeoutOnce) {
    // On Linux a backlog of 0 still leaves room for one completed connection. The filler takes
    // that place and is never accepted, so a later connection attempt gets neither an acceptance
    // nor a refusal.
    TcpListener const hung(0);
    int const filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(hung.port));
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    auto const out = runScenario(bare({{"DISPLAY", hung.display()}}), [] {
        using Clock = std::chrono::steady_clock;
        auto const ms = [](Clock::time_point since) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
        };
        auto start = Clock::now();
        // The first question has to wait out the timeout. The second must give the same 0 from the
        // kept answer, within 20 ms.
        int const first = gvx::graphicMode();
        long const firstMs = ms(start);
        start = Clock::now();
        int const again = gvx::graphicMode();
        long const againMs = ms(start);
        return std::to_string(first) + std::to_string(again) + " " + (firstMs <= 600 ? "bounded" : std::to_string(firstMs)) +
               " " + (againMs <= 20 ? "kept" : std::to_string(againMs)) + " " + gulvex_probeText("xDisplay");
    });
    // The text of xDisplay is cut off at " TCP" and its reason is checked separately below.
    // Without " TCP" in it, find gives npos, substr keeps the whole text and the comparison fails.
    EXPECT_EQ(out.value.substr(0, out.value.find(" TCP")),
              "00 bounded kept")
        << out.value;
    EXPECT_NE(out.value.find(": no answer in time"), std::string::npos) << out.value;
    ::close(filler);
}

// A check that found no descriptor to connect with says nothing about the
// display: the next question checks again.
TEST(Displays, ACheckWithoutADescriptorIsNotKept) {
    FakeDisplay const x = FakeDisplay::x();
    auto const out = runScenario(bare({{"DISPLAY", x.name()}}), [] {
        rlimit saved{};
        ::getrlimit(RLIMIT_NOFILE, &saved);
        rlimit none = saved;
        // Only the soft limit drops to 0: open descriptors stay usable, new ones are refused, and
        // since the hard limit is untouched the old value can be restored.
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_NOFILE, &none);
        int const starved = gvx::graphicMode();
        ::setrlimit(RLIMIT_NOFILE, &saved);
        // The display was listening all along, so the second question must give 1. Had the failed
        // check been kept, the result would be "00".
        return std::to_string(starved) + std::to_string(gvx::graphicMode());
    });
    EXPECT_EQ(out.value, "01");
}
