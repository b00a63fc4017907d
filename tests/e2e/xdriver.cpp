#include "xdriver.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace e2e {
namespace {

RunResult xdotool(std::vector<std::string> args, Millis timeout = Millis(10000)) {
    args.insert(args.begin(), "xdotool");
    RunResult r = run(args, timeout);
    if (r.exitCode != 0 || r.timedOut) {
        std::string joined;
        for (auto const &a : args) joined += a + " ";
        ADD_FAILURE() << "failed: " << joined << (r.timedOut ? "(timed out) " : "") << r.err;
    }
    return r;
}

// What one search saw: the first visible window of the name, or none; or
// nothing at all, when the search failed (the display refused xdotool's
// connection under load, or a window went away while xdotool looked at it
// and X reported an error).
struct Search {
    std::optional<std::string> window;
    bool failed = false;
};

Search findWindow(std::string const &name) {
    RunResult const r = run({"xdotool", "search", "--onlyvisible", "--name", "^" + regexLiteral(name) + "$"}, Millis(5000));
    if (r.exitCode == 0 && !r.out.empty()) return {r.out.substr(0, r.out.find('\n')), false};
    // xdotool exits 1 both when no window matches and when it fails; only
    // a failure says so on its error output.
    return {std::nullopt, r.timedOut || r.exitCode != 1 || !r.err.empty()};
}

}  // namespace

std::string regexLiteral(std::string const &text) {
    std::string out;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

std::optional<std::string> XDriver::waitWindow(std::string const &name, Millis timeout,
                                               std::function<bool()> const &giveUp) {
    std::optional<std::string> window;
    waitUntil([&] { return (window = findWindow(name).window) || (giveUp && giveUp()); }, timeout, Millis(50));
    if (!window && giveUp) window = findWindow(name).window;  // it may have appeared just before its caller ended
    return window;
}

std::optional<std::string> XDriver::anyWindow(std::string const &name) {
    RunResult const r = run({"xdotool", "search", "--name", "^" + regexLiteral(name) + "$"}, Millis(5000));
    if (r.exitCode != 0 || r.out.empty()) return std::nullopt;
    return r.out.substr(0, r.out.find('\n'));
}

void XDriver::map(std::string const &window) { xdotool({"windowmap", window}); }

// A failed search proves nothing: the window counts as gone only when a
// search that worked found none.
bool XDriver::waitGone(std::string const &name, Millis timeout) {
    return waitUntil(
        [&] {
            Search const s = findWindow(name);
            return !s.window && !s.failed;
        },
        timeout, Millis(50));
}

void XDriver::focus(std::string const &window) { xdotool({"windowfocus", "--sync", window}); }

void XDriver::activate(std::string const &window) { xdotool({"windowactivate", "--sync", window}); }

namespace {

// The first window id in the output of xprop ("... window id # 0x1a00004"),
// in decimal; "" for none or 0x0.
std::string windowIdIn(std::string const &out) {
    std::size_t const at = out.find("0x");
    if (at == std::string::npos) return "";
    unsigned long const id = std::strtoul(out.c_str() + at, nullptr, 16);
    return id ? std::to_string(id) : "";
}

}  // namespace

std::string XDriver::activeWindow() {
    RunResult const r = run({"xprop", "-root", "_NET_ACTIVE_WINDOW"}, Millis(5000));
    return windowIdIn(r.out);
}

std::string XDriver::transientFor(std::string const &window) {
    RunResult const r = run({"xprop", "-id", window, "WM_TRANSIENT_FOR"}, Millis(5000));
    return windowIdIn(r.out);
}

void XDriver::keys(std::vector<std::string> const &names) {
    std::vector<std::string> args{"key", "--delay", "80"};
    args.insert(args.end(), names.begin(), names.end());
    xdotool(args);
}

bool XDriver::pressUntilGone(std::string const &name, std::vector<std::string> const &keys, int attempts) {
    for (int i = 0; i < attempts; ++i) {
        this->keys(keys);
        if (waitGone(name, Millis(1500))) return true;
    }
    return false;
}

void XDriver::type(std::string const &text, int delayMs) {
    xdotool({"type", "--delay", std::to_string(delayMs), text}, Millis(30000));
}

void XDriver::paste(std::string const &text) {
    clipboard_.reset();
    clipboard_ = std::make_unique<Process>(Launch{
        {"sh", "-c", "printf %s \"$1\" | exec xclip -quiet -selection clipboard -in", "sh", text}, {}, "", "", -1});
    EXPECT_TRUE(waitUntil([&] { return run({"xclip", "-out", "-selection", "clipboard"}, Millis(5000)).out == text; },
                          Millis(10000), Millis(100)))
        << "the clipboard never held " << text;
    keys({"ctrl+v"});
}

void XDriver::click(int x, int y) {
    // Not --sync: it waits for a pointer motion that never comes when the
    // pointer is already there.
    xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

void XDriver::kill(std::string const &window) { xdotool({"windowkill", window}); }

Rect XDriver::geometry(std::string const &window) {
    RunResult const r = xdotool({"getwindowgeometry", "--shell", window});
    Rect rect;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        auto value = [&](char const *key) {
            return line.rfind(key, 0) == 0 ? std::atoi(line.c_str() + std::string(key).size()) : -1;
        };
        if (int v = value("X="); v >= 0) rect.x = v;
        if (int v = value("Y="); v >= 0) rect.y = v;
        if (int v = value("WIDTH="); v >= 0) rect.width = v;
        if (int v = value("HEIGHT="); v >= 0) rect.height = v;
    }
    return rect;
}

std::vector<Rect> XDriver::descendants(std::string const &window) {
    RunResult const r = run({"xwininfo", "-tree", "-id", window}, Millis(5000));
    // Lines such as "   0x20002d (has no name): ()  20x17+38+29  +617+514":
    // size, position in the parent, position on the screen.
    std::regex const child(R"(0x[0-9a-f]+ .*\)\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+))");
    std::vector<Rect> out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, child))
            out.push_back(Rect{std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[1]), std::stoi(m[2])});
    }
    return out;
}

}  // namespace e2e
