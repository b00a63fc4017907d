// Displays that answer, for the stand-in sessions.  The library counts a
// display only when its socket accepts a connection, so a scenario that
// means "a graphic session" gets a listening socket of its own: nothing is
// ever read from it, a connection is all the library asks for.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace testkit {

// A listening socket that stands in for a display server while it lives.
// Unless it is made `silent`, a small process of its own takes each
// connection and closes it at once: the library's check sees a display
// that answers, while a real program (a real tkinter) that speaks to it
// meets the end of the connection and fails at once, as it would on a
// server that turns it away, instead of waiting for a reply forever.
class FakeDisplay {
public:
    // An X server's socket in the abstract namespace,
    // "@/tmp/.X11-unix/X<number>", under a large number no one else uses.
    static FakeDisplay x(bool silent = false);
    // A Wayland compositor's socket, a file in a fresh folder.
    static FakeDisplay wayland(bool silent = false);
    FakeDisplay(FakeDisplay &&other) noexcept;
    FakeDisplay &operator=(FakeDisplay &&other) = delete;
    FakeDisplay(FakeDisplay const &) = delete;
    ~FakeDisplay();

    // DISPLAY's value (":<number>") or WAYLAND_DISPLAY's (the socket's path).
    std::string const &name() const { return name_; }
    // Takes the connections made so far (of a silent display).
    void drain() const;
    // Takes one connection made so far; false when there is none.
    bool accept() const;

private:
    FakeDisplay(int fd, std::string name, std::string folder, bool silent);
    int fd_;
    int server_ = -1;  // the process that hangs up, when there is one
    std::string name_;
    std::string folder_;  // the Wayland socket's folder, removed at the end
};

// A local display name (":<number>") that no server listens on: a stale
// DISPLAY, whatever displays the machine runs.
std::string staleDisplay();

// A local X display name (":99", ":1.0", "unix:3") with its number replaced
// by `number` (":<number>", the screen part kept); nothing for another name.
std::optional<std::string> withDisplayNumber(std::string const &display, std::string const &number);

// The variables of a session, as the scenarios and the tool's runner give
// them, made to answer: a local DISPLAY is pointed at a fresh answering X
// display; with `wayland`, WAYLAND_DISPLAY at an answering compositor
// socket.  Without it WAYLAND_DISPLAY is unset unless the variables set it,
// so that the session the tests run in does not leak in.  The displays live
// as long as this object.
class AnsweringSession {
public:
    AnsweringSession(std::map<std::string, std::optional<std::string>> &env, bool displayAnswers, bool wayland);

private:
    std::optional<FakeDisplay> x_, wayland_;
};

}  // namespace testkit
