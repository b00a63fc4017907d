// Driving windows on the session's X server the way a person would, through
// xdotool: wait for a window by its exact name, focus it, type, press keys,
// click.  Most tests run without a window manager, where nothing is
// activated or raised; with one, a window is activated through it.
#pragma once

#include "process.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;  // x and y on the screen
    int centerX() const { return x + width / 2; }
    int centerY() const { return y + height / 2; }
};

class XDriver {
public:
    // Polls for a visible window named exactly `name` until the deadline,
    // or until `giveUp` says waiting is pointless (the dialog's caller ended).
    std::optional<std::string> waitWindow(std::string const &name, Millis timeout = Millis(20000),
                                          std::function<bool()> const &giveUp = nullptr);
    // A window named exactly `name`, mapped or not; nothing when there is
    // none (or the search failed).
    std::optional<std::string> anyWindow(std::string const &name);
    // Maps the window again: under a window manager, a new map request.
    void map(std::string const &window);
    // True once no visible window of that name is left.
    bool waitGone(std::string const &name, Millis timeout = Millis(10000));
    void focus(std::string const &window);
    // Asks the window manager to activate the window and waits until it has.
    void activate(std::string const &window);
    // The window that _NET_ACTIVE_WINDOW of the root names, as xdotool
    // prints window ids (decimal); "" when there is none.
    std::string activeWindow();
    // The window that `window` says it belongs to (WM_TRANSIENT_FOR), as a
    // decimal id; "" when it names none.
    std::string transientFor(std::string const &window);
    // Key names as xdotool knows them ("Return", "alt+n", "Tab").
    void keys(std::vector<std::string> const &names);
    // Presses the keys that accept a dialog until no window named `name`
    // is left: GTK 4 now and then passes over the keys of a window that
    // has only just come up.
    bool pressUntilGone(std::string const &name, std::vector<std::string> const &keys, int attempts = 4);
    // Types text letter by letter; Qt and xterm drop letters sent faster.
    void type(std::string const &text, int delayMs = 60);
    // Puts `text` on the clipboard and pastes it with ctrl+V, as one edit:
    // letters typed one by one can be lost on a loaded machine to a
    // completion list that pops up between them (Qt's location fields).
    // The clipboard is served until the next paste or the driver's end.
    void paste(std::string const &text);
    void click(int x, int y);
    // Disconnects the window's client from the X server, as a window
    // manager does with a window that ignores being closed.
    void kill(std::string const &window);
    Rect geometry(std::string const &window);
    // The X windows below `window` (toolkits with a window per widget,
    // such as the Athena widgets of xmessage), in screen coordinates.
    std::vector<Rect> descendants(std::string const &window);

private:
    std::unique_ptr<Process> clipboard_;  // the owner of the pasted text
};

// Regular-expression text matching `text` literally.
std::string regexLiteral(std::string const &text);

}  // namespace e2e
