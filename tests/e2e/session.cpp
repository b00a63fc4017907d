#include "session.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "support/standins.hpp"

namespace e2e {
namespace {

// The variables of the desktop that the test machine may carry and that
// would lead the programs of a test elsewhere.
constexpr char const *kForeign[] = {"WAYLAND_DISPLAY", "XAUTHORITY", "SSH_TTY", "SSH_CONNECTION", "XDG_SESSION_DESKTOP",
                                    "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                    "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "LC_ALL",
                                    "LANGUAGE", "TMUX", "TMUX_PANE", "PYTHONPATH", "PYTHONHOME", "QT_QPA_PLATFORMTHEME",
                                    "GTK_MODULES", "DBUS_SYSTEM_BUS_ADDRESS", "TERM_PROGRAM"};

// A session bus without service directories: nothing is started by bus
// activation, so the only notification daemon is the one a test starts.
std::string busConfig(std::string const &socket, bool activation) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:path=" + socket + "</listen>\n"
           "  <auth>EXTERNAL</auth>\n" +
           std::string(activation ? "  <standard_session_servicedirs/>\n" : "") +
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

// Reads one line from `fd` (a program announcing itself), bounded.
std::optional<std::string> readAnnouncement(int fd, Millis timeout) {
    // The line may arrive in several pieces, so they are gathered here against one fixed deadline;
    // a slow writer cannot extend the wait by sending a little at a time.
    std::string line;
    auto const deadline = Clock::now() + timeout;
    while (line.find('\n') == std::string::npos) {
        auto const left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        int const n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        // A poll that timed out goes round once more, and the check of the time left then ends the
        // loop.
        if (n <= 0) continue;
        char buffer[256];
        ssize_t const got = ::read(fd, buffer, sizeof buffer);
        // End of file means that every write end is closed, so the program ended without
        // completing its line. This is noticed at once only if the caller has closed its own copy
        // of the write end.
        if (got <= 0) return std::nullopt;
        line.append(buffer, static_cast<std::size_t>(got));
    }
    return line.substr(0, line.find('\n'));
}

// Keeps the last n bytes, where a failing program usually says why; with n = 800, a text of 1000
// bytes becomes "..." and its last 800.
std::string tail(std::string const &text, std::size_t n = 1500) {
    return text.size() <= n ? text : "..." + text.substr(text.size() - n);
}

// Asks the bus itself, through the address in the environment. A failed call counts as "no owner",
// so a caller can simply poll again.
bool hasOwner(std::string const &name) {
    RunResult const r = run({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name},
                            Millis(5000));
    return r.exitCode == 0 && r.out.find("boolean true") != std::string::npos;
}

// Nothing means that dunstctl failed, for instance because the daemon does not answer yet, which
// differs from a count of 0.
std::optional<long> dunstCount(std::string const &which) {
    RunResult const r = run({"dunstctl", "count", which}, Millis(5000));
    if (r.exitCode != 0) return std::nullopt;
    return std::strtol(r.out.c_str(), nullptr, 10);
}

}  // namespace

// Parameterized tests have slashes in their names, which would read as directories:
// "Real/Query.PrintsNothing/folder" becomes "Real_Query.PrintsNothing_folder". Outside a running
// test the name is "no-test".
std::string testFileName() {
    auto const *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
    return name;
}

std::string artifactDir() { return E2E_ARTIFACT_DIR; }

namespace {
SessionOptions onDisplay(Display display) {
    SessionOptions options;
    options.display = display;
    return options;
}
}  // namespace

Session::Session(Display display) : Session(onDisplay(display)) {}

Session::Session(SessionOptions const &options) : kind_(options.display) {
    char const *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/e2e-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    ::mkdir(home().c_str(), 0700);
    ::mkdir(file("runtime").c_str(), 0700);

    for (char const *name : kForeign) setEnv(name, nullptr);
    // The system's programs first: a user's interpreter shims and tool
    // boxes must not take the place of the programs under test.
    setEnv("PATH", "/usr/bin:/bin:/usr/sbin:/sbin");
    setEnv("HOME", home().c_str());
    setEnv("XDG_RUNTIME_DIR", file("runtime").c_str());
    setEnv("SHELL", "/bin/sh");
    setEnv("TERM", "xterm");
    setEnv("DISPLAY", nullptr);
    Display const display = options.display;
    bool const wayland = display == Display::Wayland || display == Display::Xwayland;
    // Under X the dialogs are driven by key events, and the accessibility
    // bridge would only slow them down; under Wayland it is the way in.
    setEnv("NO_AT_BRIDGE", wayland ? nullptr : "1");
    // GTK prints the answers in the locale's encoding: C would turn every
    // letter outside ASCII into '?'.
    setEnv("LANG", wayland ? "C.UTF-8" : "C");
    for (auto const &[name, value] : options.env) setEnv(name, value.c_str());
    if (display == Display::X) startX(options.screen);
    if (wayland) startWayland(display == Display::Xwayland);
    startBus(options.activation);
    if (wayland) startAccessibility();
}

Session::~Session() {
    // Newest first: the dialogs and the daemon before the bus, the bus
    // before the X server.
    while (!started_.empty()) started_.pop_back();
    for (auto it = savedEnv_.rbegin(); it != savedEnv_.rend(); ++it) {
        if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else ::unsetenv(it->first.c_str());
    }
    // The document portal mounts its FUSE file system in the runtime
    // folder; removing the folder under a live mount fails (or hangs).
    std::string const documents = file("runtime/doc");
    if (!root_.empty() && testkit::readFile("/proc/self/mountinfo").find(" " + documents + " ") != std::string::npos)
        run({"fusermount3", "-u", "-z", documents});
    if (!root_.empty()) run({"rm", "-rf", root_});
}

void Session::setEnv(std::string const &name, char const *value) {
    char const *old = std::getenv(name.c_str());
    // The old value is copied before the change, because setenv may invalidate the pointer that
    // getenv returned.
    savedEnv_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) ::setenv(name.c_str(), value, 1);
    else ::unsetenv(name.c_str());
}

Process &Session::start(Launch const &launch) {
    started_.push_back(std::make_unique<Process>(launch));
    // The reference stays valid when more programs are started: the vector may move its pointers,
    // but not the Process objects.
    return *started_.back();
}

std::string Session::startAnnouncing(char const *name,
                                     std::function<std::vector<std::string>(std::string const &fd)> const &command,
                                     std::string const &log) {
    int fds[2];
    if (::pipe(fds)) throw std::runtime_error("pipe failed");
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // Only the write end is handed to the child; its number is also in the command line. Standard
    // output is discarded and standard error goes to the log.
    start({command(std::to_string(fds[1])), {}, "", log, fds[1]});
    ::close(fds[1]);
    // The parent's write end is closed by now, so a daemon that dies early gives end of file
    // instead of using up the 15 seconds.
    std::optional<std::string> line = readAnnouncement(fds[0], Millis(15000));
    ::close(fds[0]);
    if (!line || line->empty()) throw std::runtime_error(std::string(name) + " did not start: " + tail(testkit::readFile(log)));
    return *line;
}

void Session::startX(std::string const &screen) {
    display_ = ":" + startAnnouncing(
                         "Xvfb",
                         [&](std::string const &fd) -> std::vector<std::string> {
                             return {"Xvfb", "-displayfd", fd, "-nolisten", "tcp", "-noreset", "-screen", "0", screen};
                         },
                         file("xvfb.log"));
    setEnv("DISPLAY", display_.c_str());
}

std::string Session::startRefusingServer() {
    std::string const authority = file("refusing.auth");
    RunResult const added = run({"xauth", "-f", authority, "add", ":0", ".", "0123456789abcdef0123456789abcdef"});
    if (added.exitCode != 0) throw std::runtime_error("xauth failed: " + added.err);
    return ":" + startAnnouncing(
                     "Xvfb",
                     [&](std::string const &fd) -> std::vector<std::string> {
                         return {"Xvfb", "-displayfd", fd, "-auth", authority, "-nolisten", "tcp", "-noreset"};
                     },
                     file("refusing-xvfb.log"));
}

void Session::startWayland(bool xwayland) {
    // weston's Xwayland binds its sockets in the system's X socket folder,
    // and fails without one (no X server has run on the machine yet).
    if (xwayland) {
        ::mkdir("/tmp/.X11-unix", 01777);
        ::chmod("/tmp/.X11-unix", 01777);
    }
    // The socket's name is private to the session's runtime folder.
    // Pixman draws in memory (the default renderer of the headless backend
    // keeps no picture); --debug lets weston-screenshooter take one.
    std::vector<std::string> argv{"weston",       "--backend=headless-backend.so", "--use-pixman", "--socket=wayland-1",
                                  "--idle-time=0", "--width=1280",                 "--height=1024", "--debug"};
    if (xwayland) argv.push_back("--xwayland");
    std::string const log = file("weston.log");
    Process &weston = start({argv, {}, log, log, -1});
    std::string const socket = file("runtime") + "/wayland-1";
    bool const ready = waitUntil(
        [&] {
            if (!weston.running()) return true;
            struct stat st{};
            if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
            return !xwayland || testkit::readFile(log).find("xserver listening on display :") != std::string::npos;
        },
        Millis(15000), Millis(20));
    if (!ready || !weston.running()) throw std::runtime_error("weston did not start: " + tail(testkit::readFile(log)));
    setEnv("WAYLAND_DISPLAY", "wayland-1");
    if (xwayland) {
        std::string const text = testkit::readFile(log);
        std::size_t const at = text.find("xserver listening on display :") + std::strlen("xserver listening on display ");
        xwayland_ = text.substr(at, text.find_first_not_of(":0123456789", at) - at);
    }
}

bool Session::xwaylandStarted() const {
    // weston 10 and weston 14 say it in their own words.
    std::string const log = testkit::readFile(file("weston.log"));
    return log.find("Spawned Xwayland server") != std::string::npos ||
           log.find("launching '/usr/bin/Xwayland'") != std::string::npos;
}

void Session::startXwayland() {
    // Qt on X reads the bus's address from the root window, not from the
    // environment.
    RunResult const r = run({"xprop", "-display", xwayland_, "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS",
                             accessibilityBus_},
                            Millis(10000));
    if (r.exitCode != 0 || !xwaylandStarted()) throw std::runtime_error("Xwayland did not start: " + r.err);
}

void Session::startAccessibility() {
    // The launcher owns org.a11y.Bus on the session bus and starts the
    // accessibility bus with its registry; GTK finds it there by itself,
    // Qt only once told to expose its widgets whatever the screen reader.
    std::string const log = file("atspi.log");
    Process &launcher = start({{systemProgram("at-spi-bus-launcher").empty() ? "/usr/libexec/at-spi-bus-launcher"
                                                                              : systemProgram("at-spi-bus-launcher"),
                                "--launch-immediately"},
                               {},
                               log,
                               log,
                               -1});
    bool const owned = waitUntil([&] { return !launcher.running() || hasOwner("org.a11y.Bus"); }, Millis(15000));
    if (!owned || !launcher.running())
        throw std::runtime_error("the accessibility bus did not start: " + tail(testkit::readFile(log)));
    // A program on X looks for the bus on the X server's root window first,
    // where the launcher (started without DISPLAY) has put nothing: the
    // address in the environment serves every program alike.
    RunResult const r = run({"dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus", "/org/a11y/bus",
                             "org.a11y.Bus.GetAddress"},
                            Millis(5000));
    std::string address = r.out;
    address.erase(0, address.find_first_not_of(" \n"));
    address.erase(address.find_last_not_of(" \n") + 1);
    if (r.exitCode != 0 || address.empty()) throw std::runtime_error("no accessibility bus address: " + r.err);
    setEnv("AT_SPI_BUS_ADDRESS", address.c_str());
    accessibilityBus_ = address;
    setEnv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

void Session::startBus(bool activation) {
    // DISPLAY is already in the environment: whatever the bus starts
    // inherits it.
    testkit::writeFile(file("bus.conf"), busConfig(file("bus"), activation));
    std::string const config = "--config-file=" + file("bus.conf");
    std::string const address = startAnnouncing(
        "dbus-daemon",
        [&](std::string const &fd) -> std::vector<std::string> {
            return {"dbus-daemon", config, "--nofork", "--nopidfile", "--print-address=" + fd};
        },
        file("bus.log"));
    setEnv("DBUS_SESSION_BUS_ADDRESS", address.c_str());
}

void Session::startDunst(std::string const &iconFolders) {
    std::vector<std::string> argv{"dunst"};
    if (!iconFolders.empty()) {
        testkit::writeFile(file("dunstrc"), "[global]\nicon_path = " + iconFolders + "\n");
        argv.insert(argv.end(), {"-config", file("dunstrc")});
    }
    Process &dunst = start({argv, {}, file("dunst.log"), file("dunst.log"), -1});
    bool const owned = waitUntil([&] { return !dunst.running() || hasOwner("org.freedesktop.Notifications"); },
                                 Millis(15000), Millis(50));
    if (!owned || !dunst.running())
        throw std::runtime_error("dunst did not take org.freedesktop.Notifications: " +
                                 tail(testkit::readFile(file("dunst.log"))));
}

void Session::startWindowManager() {
    // The system's configuration, not a user's: the HOME of the session is
    // empty.
    Process &wm = start({{"openbox", "--sm-disable"}, {}, file("openbox.log"), file("openbox.log"), -1});
    // openbox names its check window on the root when it takes the screen,
    // but manages the windows that map only once its start is over, when it
    // has set the desktops' work area.
    bool const ready = waitUntil(
        [&] {
            // Ends the polling when openbox has exited; the check after the wait turns that into
            // an error.
            if (!wm.running()) return true;
            RunResult const r = run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK", "_NET_WORKAREA"}, Millis(5000));
            return r.exitCode == 0 && r.out.find("_NET_SUPPORTING_WM_CHECK(WINDOW): window id #") != std::string::npos &&
                   r.out.find("_NET_WORKAREA(CARDINAL) =") != std::string::npos;
        },
        Millis(15000), Millis(50));
    if (!ready || !wm.running())
        throw std::runtime_error("openbox did not take the screen: " + tail(testkit::readFile(file("openbox.log"))));
}

// The text a Pango markup shows: its tags dropped, its entities read.
std::string plainText(std::string const &markup) {
    std::string out;
    for (std::size_t i = 0; i < markup.size(); ++i) {
        if (markup[i] == '<') {
            std::size_t const end = markup.find('>', i);
            if (end == std::string::npos) break;
            i = end;
            continue;
        }
        if (markup[i] == '&') {
            static char const *const kEntities[][2] = {
                {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""}, {"&apos;", "'"}};
            bool known = false;
            for (auto const &e : kEntities)
                if (markup.compare(i, std::strlen(e[0]), e[0]) == 0) {
                    out += e[1];
                    i += std::strlen(e[0]) - 1;
                    known = true;
                    break;
                }
            if (known) continue;
        }
        out += markup[i];
    }
    return out;
}

std::vector<Notification> Session::notifications(std::size_t count, Millis timeout) {
    auto total = [] {
        long n = 0;
        for (char const *which : {"displayed", "waiting", "history"}) n += dunstCount(which).value_or(0);
        return n;
    };
    waitUntil([&] { return total() >= static_cast<long>(count); }, timeout, Millis(50));
    // Closed notifications move to the history, which dunstctl can print.
    run({"dunstctl", "close-all"});
    waitUntil([&] { return dunstCount("history").value_or(0) >= total(); }, Millis(3000), Millis(50));
    RunResult const r = run({"dunstctl", "history"});
    std::vector<Notification> out;
    nlohmann::json const history = nlohmann::json::parse(r.out, nullptr, /*allow_exceptions=*/false);
    if (!history.is_object()) return out;
    auto const data = history.find("data");
    if (data == history.end() || !data->is_array() || data->empty() || !data->front().is_array()) return out;
    // Each field is an object {"type": ..., "data": value}.
    auto text = [](nlohmann::json const &n, char const *key) {
        auto const field = n.find(key);
        if (field == n.end() || !field->is_object()) return std::string();
        auto const value = field->find("data");
        return value != field->end() && value->is_string() ? value->get<std::string>() : std::string();
    };
    for (nlohmann::json const &n : data->front())
        out.insert(out.begin(), Notification{text(n, "appname"), text(n, "summary"), text(n, "body"),
                                             plainText(text(n, "message")), text(n, "icon_path")});
    return out;
}

std::string Session::screenshot(std::string const &suffix) {
    ::mkdir(artifactDir().c_str(), 0755);
    std::string const path = artifactDir() + "/" + testFileName() + suffix + ".png";
    if (kind_ == Display::None) return "";
    if (kind_ != Display::X) {
        // weston-screenshooter writes wayland-screenshot-<time>.png in its
        // working folder.
        std::string const shots = file("shots");
        run({"rm", "-rf", shots});
        ::mkdir(shots.c_str(), 0700);
        RunResult const r = run({"sh", "-c", "cd \"$1\" && weston-screenshooter && mv wayland-screenshot-*.png \"$2\"",
                                 "sh", shots, path},
                                Millis(15000));
        if (r.exitCode != 0) ADD_FAILURE() << "screenshot failed: " << r.err;
        return path;
    }
    RunResult const r = run({systemProgram("import"), "-display", display_, "-window", "root", path}, Millis(15000));
    if (r.exitCode != 0) ADD_FAILURE() << "screenshot failed: " << r.err;
    return path;
}

std::string Session::logs() const {
    std::string out;
    for (char const *log : {"xvfb.log", "weston.log", "atspi.log", "bus.log", "dunst.log", "openbox.log"}) {
        std::string const text = testkit::readFile(file(log));
        if (!text.empty()) out += std::string("--- ") + log + "\n" + tail(text, 800) + "\n";
    }
    return out;
}

}  // namespace e2e
