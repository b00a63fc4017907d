// One test's private desktop: its own Xvfb (or a headless Wayland
// compositor, or no display at all), a private D-Bus session bus, on demand
// the dunst notification daemon, and a fresh HOME and XDG_RUNTIME_DIR.  The session writes its variables into the test
// process's environment (each test case runs in a process of its own), so
// every helper it starts and every library call sees the same desktop; the
// destructor ends everything it started and puts the environment back.
#pragma once

#include "process.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

struct Notification {
    std::string appname;
    std::string summary;
    std::string body;     // as the daemon got it
    std::string message;  // what it draws: its markup (summary and body) as plain text
    std::string iconPath;  // the icon file it found for the notification's icon; "" for none
};

// What a session shows its windows on.
enum class Display {
    X,         // Xvfb; DISPLAY is set
    Wayland,   // weston's headless backend; WAYLAND_DISPLAY is set, DISPLAY is not
    Xwayland,  // the same with weston's Xwayland, which starts only when an X client connects
    None,      // neither
};

// What a session differs in from the default one.
struct SessionOptions {
    Display display = Display::X;
    std::string screen = "1280x1024x24";  // Xvfb's screen
    // The bus starts the services installed on the machine when asked for
    // them (the desktop portal and its choosers), in the session's
    // environment.
    bool activation = false;
    // Set before the X server and the bus start (XDG_CURRENT_DESKTOP ...).
    std::vector<std::pair<std::string, std::string>> env;
};


class Session {
public:
    explicit Session(SessionOptions const &options = {});
    explicit Session(Display display);
    ~Session();
    Session(Session const &) = delete;
    Session &operator=(Session const &) = delete;

    // Starts dunst and waits until it owns org.freedesktop.Notifications.
    // `iconFolders` (":" between them) is where it looks an icon name up;
    // empty: its own default.
    void startDunst(std::string const &iconFolders = "");
    // Waits until the daemon has received `count` notifications, then
    // closes them all and returns what it was sent (oldest first).
    std::vector<Notification> notifications(std::size_t count, Millis timeout = Millis(10000));
    // Starts openbox, a window manager that places, decorates and activates
    // windows and keeps _NET_ACTIVE_WINDOW on the root window, and waits
    // until it has taken the screen.
    void startWindowManager();

    // Starts a second X server that takes connections on its socket but
    // refuses every client without its cookie (its authority file holds
    // one, which no client is given); its display name.
    std::string startRefusingServer();
    std::string const &root() const { return root_; }
    std::string const &display() const { return display_; }
    // Under Wayland: the display that weston's Xwayland listens on
    // (Display::Xwayland, "" otherwise), and whether an X client has made
    // weston start the X server.
    std::string const &xwaylandDisplay() const { return xwayland_; }
    bool xwaylandStarted() const;
    // Connects to weston's Xwayland as the first X client, which starts it,
    // and tells the X programs where the accessibility bus is.
    void startXwayland();
    std::string home() const { return root_ + "/home"; }
    // A scratch path inside the session's directory.
    std::string file(std::string const &name) const { return root_ + "/" + name; }

    // Saves a picture of the whole screen as <artifacts>/<test name><suffix>.png.
    std::string screenshot(std::string const &suffix = "");

    // Starts a program that the session ends with the others.
    Process &start(Launch const &launch);

    // The tail of the logs of the session's own programs, for failure messages.
    std::string logs() const;

private:
    void setEnv(std::string const &name, char const *value);
    void startX(std::string const &screen);
    void startWayland(bool xwayland);
    void startBus(bool activation);
    // The accessibility bus of the session, through which a Wayland test
    // answers the dialogs (see atspi_answer.py).
    void startAccessibility();
    // Starts a daemon that writes one line on the descriptor whose number
    // its command line is given (Xvfb its display, dbus-daemon its
    // address) and returns that line; `name` and the end of its log tell
    // when it does not come.
    std::string startAnnouncing(char const *name, std::function<std::vector<std::string>(std::string const &fd)> const &command,
                                std::string const &log);

    std::string root_;
    Display kind_;
    std::string display_;
    std::string xwayland_;
    std::string accessibilityBus_;
    std::vector<std::unique_ptr<Process>> started_;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
};

// The name of the running test, usable as a file name.
std::string testFileName();

// The directory under the build tree where screenshots are kept.
std::string artifactDir();

}  // namespace e2e
