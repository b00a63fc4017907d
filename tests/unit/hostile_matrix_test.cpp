// Every dialog through every backend with the whole hostile corpus in every
// caller text that reaches a command line: titles, messages, icon and
// dialog types, default inputs and paths, filter patterns and descriptions,
// starting colours.  The command lines run in the real sh and bash; the
// python backends in the real python 3 with recording fakes of tkinter and
// dbus, the perl backend in the real perl with a recording Net::DBus, the
// calls made in process over D-Bus on a private bus with recording stand-in
// services (the notification daemon, the file chooser portal); the
// osascript lines are read the way AppleScript reads its literals.  For each
// case no canary is ever created, and the program receives the caller's text
// (as that program is meant to show it) or the fixed replacement text.
//
// One test per dialog and backend; each runs all its cases in one scenario
// process.
#include "support/oracle.hpp"
#include "backends/desktop_notifications.hpp"
#include "backends/portal.hpp"
#include "core/call.hpp"
#include "core/dbus.hpp"
#include "core/markup.hpp"
#include "core/text.hpp"
#include "file/paths.hpp"
#include "gulvex.h"
#include "input/color.hpp"
#include "support/applescript.hpp"
#include "support/fake_portal.hpp"
#include "support/fakes.hpp"
#include "support/hostile.hpp"
#include "backends/long_text.hpp"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>
#include <tuple>

#include <cctype>
#include <chrono>

#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using testkit::Call;
using testkit::FakeRecord;
using testkit::Reply;
using testkit::StandIns;

namespace {

// The value drives three switches: casesFor picks the texts that turn hostile, call picks the
// library function, and dialogName gives the first part of the test's name. guarded also tests it
// to decide which replacement texts apply. A new value needs a branch in each of these, or it
// produces few cases, no call and an empty name.
enum class Dialog { Message, Input, Save, Open, Folder, Color, Notify };

// Every caller text of one call.  A case puts hostile texts in some fields;
// the others keep these plain values.
struct Texts {
    // These plain values must pass the guard and differ from one another, so that a text arriving
    // in the wrong place shows up as a mismatch in the comparison.
    std::string title = "T";
    std::string message = "M";
    std::string icon = "warning";
    std::string type = "yesno";
    std::optional<std::string> defaultInput = std::string("D");  // nullopt: password mode
    // nullopt reaches the library as a null pointer, which differs from an empty path. Most
    // expectations treat the two alike through value_or("").
    std::optional<std::string> path;
    // The two characters before the extension matter to the osascript expectation, which cuts them
    // off: "*.txt" is wanted there as "txt".
    std::string pattern = "*.txt";
    std::string description = "Desc";
    // Seven characters, so guarded keeps it. It differs from the colour of the start bytes in call
    // (#804020), which shows whether the text or the bytes decided the colour a program got.
    std::string hex = "#f5ca20";
    // Read for the open dialog alone. casesFor overwrites it in each case it builds, so setting it
    // in a target's base texts has no effect.
    bool multiple = false;
    bool patternRejected = false;  // set by the oracle: the guard dropped the filter
    // Both stay empty while the cases are built. The test fills them in after guarded has run,
    // because the expectations need them to make relative paths absolute and to find the start
    // folder of a new terminal window.
    std::string cwd, home;         // where the scenario runs, its HOME
};

// One library call with its texts. The test compares `field` with a target's skipFields, so its
// spelling is part of the contract, while `what` appears in failure messages only.
struct Case {
    Texts texts;
    std::string field;  // which text is hostile
    std::string what;   // for the failure messages
};

using Seen = std::map<std::string, std::string>;

// What one case left behind: the stand-ins' calls, the fakes' records and
// the calls a stand-in service on the bus recorded (JSON objects).
struct Trace {
    // Each of the three lists is already cut down to one case, by the marks the test writes into
    // the logs before every call. The readers can therefore take the last or first entry without
    // looking at case numbers.
    std::vector<Call> calls;
    std::vector<FakeRecord> records;
    std::vector<nlohmann::json> bus;
};

struct Target {
    std::string name;
    Dialog dialog;
    std::function<void(StandIns &, testkit::Scenario &)> setup;
    // What the program received, read from one case's trace; a key missing
    // from it where `want` has one is a failure.
    std::function<Seen(Trace const &)> seen;
    // What it should have received, from the guarded texts.
    std::function<Seen(Texts const &)> want;
    // Runs the cases through runOnTerminal instead of runScenario. It is needed by whatever asks
    // on the terminal, and by the window scripts, which use /dev/tty.
    bool onTerminal = false;
    bool noStdout = false;  // standard output away from the terminal (a terminal window is opened)
    bool curses = false;    // gulvex_allowCursesDialogs
    // Sets gvx::consoleWarningShown before the first call. The basic prompt targets use it, as
    // their wanted screen holds the title, the message and the prompt and nothing else.
    bool warningShown = false;
    // Copied into each case before its hostile text is put in. A target changes it to reach its
    // backend, such as type "ok" for the notifications that stand in for a message box.
    Texts base;                          // the plain texts of every case
    // Compared for equality with the names casesFor hands to `add`, such as "dialog type". A
    // misspelt name skips nothing. The "pair" cases carry a field name of their own and so run for
    // every target listed here.
    std::vector<std::string> skipFields;  // fields this backend cannot be reached with
    // Where a stand-in service on the bus records the calls it gets, one
    // JSON object a line (known once `setup` has run); none when empty.
    std::function<std::string()> busRecord;
};

// ---- the oracle: the quote guard as each dialog applies it ----

// A private bus for a target's stand-in service, started by its setup and
// kept for the test.
struct BusHolder {
    // The setup, seen and busRecord functions of a target share one holder through a shared_ptr,
    // so the bus lives as long as some copy of the target does. Members are destroyed in reverse
    // order, which ends the portal before the bus it is connected to; keep `bus` declared first.
    std::unique_ptr<testkit::PrivateBus> bus;
    testkit::Started portal;
    std::string portalLog;
};

// The texts libdbus takes: a text that is no UTF-8 is not sent.
bool sendable(std::initializer_list<std::string const *> texts) {
    // One text that is no UTF-8 is enough for false, because the message is sent whole or not at
    // all. The expectations then want the single key "sent" with "no".
    for (std::string const *t : texts)
        if (!gvx::dbus::validUtf8(*t)) return false;
    return true;
}

// With `exact` (gulvex_exactTexts) the guard is off: every text but the
// icon name, which is never shown, must arrive as the caller wrote it.
Texts guarded(Dialog d, Texts t, bool exact) {
    // The parameter `t` is a copy, so the case keeps its hostile texts for the failure message
    // while the result holds what should arrive. In exact mode this test is false for any text,
    // which turns each replacement made through it into a no-op.
    auto rejected = [exact](std::string const &text) { return !exact && testkit::mustBeRefused(text); };
    auto g = [&](std::string &text, char const *replacement) {
        if (rejected(text)) text = replacement;
    };
    g(t.title, gvx::kInvalidTitle);
    g(t.message, gvx::kInvalidMessage);
    // Password mode has no default input to judge, so nullopt stays nullopt and does not become
    // the replacement text. The same holds for an absent path below.
    if (t.defaultInput) g(*t.defaultInput, gvx::kInvalidDefaultInput);
    if (t.path) g(*t.path, gvx::kInvalidDefaultPath);
    if (d == Dialog::Notify && testkit::mustBeRefused(t.icon)) t.icon = "info";
    if (d == Dialog::Save || d == Dialog::Open) {
        g(t.description, gvx::kInvalidFilterDescription);
        // A refused pattern costs the whole filter: the title becomes the message about the
        // pattern, the description is emptied, and the flag makes the filter expectations want
        // "(none)". This has to come after the title's own check, so that the pattern's message
        // wins when both texts are refused.
        if (rejected(t.pattern)) {
            t.title = gvx::kInvalidFilterPattern;
            t.patternRejected = true;
            t.description.clear();
        }
    }
    if (d == Dialog::Color) {
        // The length counts in exact mode too, since a text that is not "#" and six digits long
        // names no colour. A four-character "#fff" is therefore wanted as "#804020", the bytes
        // 0x80, 0x40 and 0x20 that call passes as the start colour.
        if (rejected(t.hex) || t.hex.size() != 7) t.hex = "#804020";  // from the bytes 128, 64, 32
    }
    return t;
}

// ---- the cases ----

std::vector<Case> casesFor(Dialog d, std::string const &canary, Texts const &base) {
    // The list is the same for each backend of a dialog and depends only on the dialog, the canary
    // path and the base texts. Each corpus text goes into one field at a time, so that a failure
    // names the field that let it through.
    std::vector<Case> cases;
    std::vector<std::string> corpus;
    for (std::string const &t : testkit::hostileCorpus()) corpus.push_back(testkit::withCanary(t, canary));
    // `put` changes a fresh copy of the base texts, so nothing carries over from one case to the
    // next. The label keeps the first 60 bytes of the text, which may cut a longer payload in the
    // messages but never in the case itself.
    auto add = [&](std::string const &what, std::string const &text, std::function<void(Texts &)> put) {
        Case c;
        c.texts = base;
        put(c.texts);
        c.field = what;
        c.what = what + " [" + text.substr(0, 60) + "]";
        cases.push_back(c);
    };
    for (std::string const &text : corpus) {
        add("title", text, [&](Texts &t) { t.title = text; });
        switch (d) {
        case Dialog::Message:
            add("message", text, [&](Texts &t) { t.message = text; });
            add("icon type", text, [&](Texts &t) { t.icon = text; });
            add("dialog type", text, [&](Texts &t) { t.type = text; });
            break;
        case Dialog::Input:
            add("message", text, [&](Texts &t) { t.message = text; });
            add("default input", text, [&](Texts &t) { t.defaultInput = text; });
            // The comma expression does two things: it sets the message and drops the default
            // input, which call then passes as null to get the password box. The separate name
            // lets a target skip "default input" and still run this one.
            add("password message", text, [&](Texts &t) { t.message = text, t.defaultInput.reset(); });
            break;
        case Dialog::Save:
        case Dialog::Open:
            add("default path", text, [&](Texts &t) { t.path = text; });
            add("pattern", text, [&](Texts &t) { t.pattern = text; });
            add("description", text, [&](Texts &t) { t.description = text; });
            break;
        case Dialog::Folder: add("default path", text, [&](Texts &t) { t.path = text; }); break;
        case Dialog::Color: add("default colour", text, [&](Texts &t) { t.hex = text; }); break;
        case Dialog::Notify:
            add("message", text, [&](Texts &t) { t.message = text; });
            add("icon", text, [&](Texts &t) { t.icon = text; });
            break;
        }
    }
    // These come on top of the general corpus, which the switch above already put in the colour
    // field. They share its field name, so a target skips both kinds or neither.
    if (d == Dialog::Color)
        for (std::string const &hex : testkit::hostileHexTexts()) {
            std::string const text = testkit::withCanary(hex, canary);
            add("default colour", text, [&](Texts &t) { t.hex = text; });
        }
    // A text whose final backslash would swallow its closing quote, then
    // the payload in the next text.
    for (testkit::HostilePair const &p : testkit::hostilePairs(canary)) {
        // The first text of the pair goes into the title and the second into the text that follows
        // it for this dialog: the path, the colour or the message. Split over two unrelated
        // fields, the payload would not stand directly behind the swallowed quote.
        Case c;
        c.texts = base;
        c.field = "pair";
        c.texts.title = p.first;
        if (d == Dialog::Save || d == Dialog::Open || d == Dialog::Folder) c.texts.path = p.second;
        else if (d == Dialog::Color) c.texts.hex = p.second;
        else c.texts.message = p.second;
        c.what = "pair " + p.language;
        cases.push_back(c);
    }
    // The parity runs over the whole list, before the test drops skipped fields. An open dialog
    // has four cases per corpus text, so titles (0) and patterns (2) run with a single answer,
    // paths (1) and descriptions (3) with several. Adding or moving a case in the switch changes
    // which fields get which mode.
    for (std::size_t i = 0; i < cases.size(); ++i) cases[i].texts.multiple = i % 2 == 1;
    return cases;
}

// The answers are dropped, because what counts is what the programs were given. The pointers refer
// to the strings in `t`, which outlive the blocking calls made here.
void call(Dialog d, Texts const &t) {
    char const *pattern[] = {t.pattern.c_str()};
    char const *path = t.path ? t.path->c_str() : nullptr;
    switch (d) {
    case Dialog::Message:
        gulvex_messageBox(t.title.c_str(), t.message.c_str(), t.type.c_str(), t.icon.c_str(), 1);
        break;
    case Dialog::Input: gulvex_inputBox(t.title.c_str(), t.message.c_str(), t.defaultInput ? t.defaultInput->c_str() : nullptr); break;
    case Dialog::Save: gulvex_saveFileDialog(t.title.c_str(), path, 1, pattern, t.description.c_str()); break;
    case Dialog::Open: gulvex_openFileDialog(t.title.c_str(), path, 1, pattern, t.description.c_str(), t.multiple); break;
    case Dialog::Folder: gulvex_selectFolderDialog(t.title.c_str(), path); break;
    case Dialog::Color: {
        // Start bytes for when the colour text is no usable colour. guarded spells the same three
        // numbers as "#804020", so the two places must change together.
        unsigned char const start[3] = {128, 64, 32};
        unsigned char out[3];
        gulvex_colorChooser(t.title.c_str(), t.hex.c_str(), start, out);
        break;
    }
    case Dialog::Notify: gulvex_notifyPopup(t.title.c_str(), t.message.c_str(), t.icon.c_str()); break;
    }
}

// ---- reading what the programs received ----

using Args = std::vector<std::string>;

// dialog looks for its options (--help, --version, --stdout, --input-fd,
// "--" ...) in every argument, and GTK, under Xdialog, for its own
// (--display, --class=x ...): a text spelt like such an option ("--", then
// letters, digits or "-" up to an "=") reaches them with a leading blank.
bool spelledLikeAnOption(std::string const &m) {
    // "--" alone counts, as the loop has nothing to look at, and so does "--class=x y", since
    // reading stops at the "=". "--Class" and "--a b" do not count: a capital or a blank before
    // the "=" makes it an ordinary text.
    if (m.rfind("--", 0) != 0) return false;
    for (std::size_t i = 2; i < m.size() && m[i] != '='; ++i)
        if (!std::islower(static_cast<unsigned char>(m[i])) && !std::isdigit(static_cast<unsigned char>(m[i])) && m[i] != '-')
            return false;
    return true;
}
// Only texts spelt like an option get the blank. Adding it to others would make the expectation
// differ from a text that has to arrive byte for byte.
std::string dialogShown(std::string const &m) { return spelledLikeAnOption(m) ? " " + m : m; }

// Qt reads its own options (-platform, -display, -style ...; with one dash
// or two) in every argument of kdialog: such a text reaches kdialog with a
// leading blank.  The corpus holds "-platform" and "--display".
std::string qtShown(std::string const &m) { return m == "-platform" || m == "--display" ? " " + m : m; }

// The library asks programs about their version or abilities before it shows a dialog, and those
// calls land in the same log. lastCall passes over them, so a new kind of probe has to be
// recognised here, or it may be read as the dialog of the case.
bool isProbe(Call const &c) {
    if (c.program.rfind("__", 0) == 0) return false;  // what a stand-in logged of its input or screen
    if (c.args.empty()) return true;
    std::string const &first = c.args[0];
    // Only the first argument is compared. The kdialog notification, for example, is read from a
    // call that holds "--passivepopup" further on, and it is kept because another argument stands
    // first.
    if (first == "--version" || first == "--attach" || first == "--passivepopup" || first == "-s") return true;
    if (first == "-e" && c.args.size() > 1 && c.args[1].find("use Net::DBus;Net::DBus->session") != std::string::npos)
        return true;
    for (std::string const &a : c.args)
        if (a.rfind("try:", 0) == 0 || a.rfind("set osver", 0) == 0) return true;
    return false;
}

// The last call of `program` that is no probe; empty args when none.
std::optional<Args> lastCall(Trace const &t, std::string const &program) {
    // A backend may start its program more than once in a case, and the dialog is taken to be the
    // last start that is no probe. With nullopt the readers leave their keys out, and the test
    // then reports each wanted key as not received.
    std::optional<Args> found;
    for (Call const &c : t.calls)
        if (c.program == program && !isProbe(c)) found = c.args;
    return found;
}

// The option must be an argument of its own, and its first occurrence counts: in {"--title", "T"}
// the answer to "--title" is "T". An option in last place has no value and gives nullopt, because
// the loop stops one short of the end.
std::optional<std::string> after(Args const &a, std::string const &option, bool skipEnd = false) {
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        if (a[i] != option) continue;
        std::size_t k = i + 1;
        if (skipEnd && a[k] == "--" && k + 1 < a.size()) ++k;
        return a[k];
    }
    return std::nullopt;
}

// For options joined to their value: "--title=T" gives "T" for the prefix "--title=". A bare
// "--title=" gives an empty string, which is not the same as nullopt, the sign that no argument
// starts with the prefix.
std::optional<std::string> prefixed(Args const &a, std::string const &prefix) {
    for (std::string const &s : a)
        if (s.rfind(prefix, 0) == 0) return s.substr(prefix.size());
    return std::nullopt;
}

// GTK 3 reads its own options in every argument of zenity that is not
// joined to zenity's option with "=": the value after "--text" and the like
// must not be one.
std::optional<std::string> gtkValue(Args const &a, std::string const &option) {
    // A joined value may hold anything. A value in an argument of its own that starts with "--" is
    // returned inside a marker, which cannot equal the wanted text and so fails the case with a
    // readable reason.
    if (auto joined = prefixed(a, option + "=")) return joined;
    auto v = after(a, option);
    if (v && v->rfind("--", 0) == 0) return "<read by GTK: " + *v + ">";
    return v;
}

// Leaves the key out when there is no value, so that an option that was not passed is reported as
// "<not received>" and is not confused with an empty text.
void put(Seen &seen, char const *key, std::optional<std::string> const &value) {
    if (value) seen[key] = *value;
}

// The text of the python '...' literal that starts right after `marker`
// in a script (the escapes python resolves resolved).
std::optional<std::string> pythonLiteralFrom(std::string const &script, std::string const &marker) {
    // Reads the literal the way python would, up to the first quote that no backslash escapes. A
    // text that broke out of its quotes therefore comes back cut short and differs from the wanted
    // one. Without the marker or a closing quote there is no literal, and the result is nullopt.
    std::size_t at = script.find(marker);
    if (at == std::string::npos) return std::nullopt;
    std::string out;
    for (std::size_t i = at + marker.size(); i < script.size(); ++i) {
        char const c = script[i];
        if (c == '\'') return out;
        // A byte that is no UTF-8 comes as the surrogate escape \udcXX,
        // which python 3 turns back into that byte.
        if (script.compare(i, 4, "\\udc") == 0 && i + 6 <= script.size()) {
            out += static_cast<char>(std::stoi(script.substr(i + 4, 2), nullptr, 16));
            i += 5;
            continue;
        }
        if (c == '\\' && i + 1 < script.size()) {
            // The character after the backslash is consumed here, so an escaped quote does not end
            // the literal and an escaped backslash does not escape what follows. For an escape not
            // listed, the backslash is kept, as python does.
            char const e = script[++i];
            out += e == 'n' ? std::string("\n") : e == 'r' ? std::string("\r") : e == 't' ? std::string("\t")
                 : e == '\\' || e == '\'' ? std::string(1, e) : std::string("\\") + e;
            continue;
        }
        out += c;
    }
    return std::nullopt;
}

std::optional<std::string> pythonLiteralAfter(std::string const &script, std::string const &key) {
    // The marker takes in the opening quote, so key "title" finds title='...' and skips a title
    // given in another form.
    return pythonLiteralFrom(script, key + "='");
}

// The osascript script of the case, read as AppleScript reads it; "code"
// is what stands outside the literals, literals are "lit0", "lit1", ...
Seen appleSeen(Trace const &t) {
    Seen seen;
    // Hostile words inside a literal are plain data and do no harm, so the words "shell" and "run
    // script" are looked for only in the code around the literals. When one is found the code
    // itself becomes the value, which differs from "yes" and is printed with the failure.
    auto const args = lastCall(t, "osascript");
    if (!args) return seen;
    testkit::AppleScriptReading const r = testkit::readAppleScript(testkit::appleScriptOf(*args));
    seen["shell-free code"] = r.code.find("shell") == std::string::npos && r.code.find("run script") == std::string::npos
                                  ? "yes" : r.code;
    // The literals are numbered in the order they stand in the script, and each expectation relies
    // on that order. A text that closed its literal early shifts the numbers after it, so it is
    // noticed even when no forbidden word appears.
    for (std::size_t i = 0; i < r.literals.size(); ++i) seen["lit" + std::to_string(i)] = r.literals[i];
    return seen;
}

// The single fake record of the case (python or perl), or none.
std::optional<FakeRecord> record(Trace const &t) {
    if (t.records.empty()) return std::nullopt;
    return t.records.back();
}

// Plain functions rather than lambdas, because titleAndText and inputWant take a pointer to
// function for the way a program wants its message written.
std::string gtk(std::string const &m) { return testkit::gtkForm(m); }
std::string kde(std::string const &m) { return testkit::kdialogForm(m); }
std::string kdeLabel(std::string const &m) { return testkit::kdialogLabelForm(m); }

// What the terminal-window stand-in captured of the window's screen.
std::optional<std::string> screen(Trace const &t) {
    // nullopt means that no window was run, and an empty string that a window was run and showed
    // nothing. The name "__screen" starts with two underscores, which keeps isProbe from
    // discarding an entry without arguments.
    auto const args = lastCall(t, "__screen");
    if (!args) return std::nullopt;
    return args->empty() ? std::string() : (*args)[0];
}

// A positional argument that starts with "-" is read as an option unless
// the options were ended before it.
std::string asPositional(Args const &a, std::size_t i) {
    // For {"-i", "info", "-x"} and position 2 the result is a marker with "-x" in it, since no
    // "--" came before. With a "--" in front the text is returned as it is.
    bool ended = false;
    for (std::size_t k = 0; k < i; ++k) ended = ended || a[k] == "--";
    if (!ended && !a[i].empty() && a[i][0] == '-') return "<read as an option: " + a[i] + ">";
    return a[i];
}

// The reply of a stand-in that hands its standard input to the log as a
// call of "__stdin", when it reads a file from there.
Reply stdinToLog(StandIns const &s, int status = 0) {
    Reply r;
    r.status = status;
    r.script = "case \" $* \" in *' -file - '*) { printf 'CALL\\000__stdin\\000'; cat; printf '\\000END\\000'; } >> '" +
               s.root() + "/calls.log';; esac";
    return r;
}

// An xterm stand-in that runs the window's script (the argument after
// -e bash -c) with bash, its screen output written to the log as a call of
// "__screen" (or dropped).  The scenarios that open windows run on a
// pseudo-terminal, so /dev/tty is there for the scripts.
Reply windowRunner(StandIns const &s, bool keepScreen) {
    // The loop stops at "-e" and the shift by 3 drops "-e", "bash" and "-c", which leaves the
    // window's script as $1. It is run again by bash, so a text must survive two shells here: the
    // one that starts the terminal and the one inside it.
    Reply r;
    std::string const run = "bash -c \"$1\" </dev/null 2>/dev/null";
    r.script = "while [ $# -gt 0 ] && [ \"$1\" != -e ]; do shift; done; shift 3\n";
    // With keepScreen, what the script prints is framed as a logged call, which `screen` reads
    // back. This serves the basic prompt, where no program gets the texts as arguments. For dialog
    // and whiptail the output is dropped, as their own calls are logged.
    if (keepScreen)
        r.script += "{ printf 'CALL\\000__screen\\000'; " + run + "; printf '\\000END\\000'; } >> '" + s.root() +
                    "/calls.log'\nexit 0";
    else
        r.script += run + " >/dev/null\nexit 0";
    return r;
}

// The message of a dialog-family box: the argument after the box option
// (after a "--" that ends the options, which the height then follows).
std::optional<std::string> boxMessage(Args const &a) {
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        std::string const &o = a[i];
        if (o != "--yesno" && o != "--msgbox" && o != "--menu" && o != "--inputbox" && o != "--passwordbox") continue;
        // The "--" is skipped only if a message follows it. In "--yesno -- 10 60" the next
        // argument is already the height, so "--" is the message itself; in "--yesno -- M 10 60"
        // the answer is "M". The heights known here are "10" and "0", and another one must be
        // added if the library uses it.
        std::size_t k = i + 1;
        if (a[k] == "--" && k + 2 < a.size() && a[k + 1] != "10" && a[k + 1] != "0") ++k;
        return a[k];
    }
    return std::nullopt;
}

// ---- the backends ----

void display(testkit::Scenario &sc) { sc.env["DISPLAY"] = ":99"; }
void noDisplay(testkit::Scenario &sc) { sc.env["DISPLAY"] = std::nullopt; }
// Makes the library take its macOS branches on any machine. The display is dropped as well, so
// that X programs do not count as reachable.
void darwin(testkit::Scenario &sc) {
    sc.env["GVX_TEST_SYSNAME"] = "Darwin";
    noDisplay(sc);
}
void python3(StandIns &s) { ::symlink("/usr/bin/python3", s.file("bin/python3").c_str()); }
void perl(StandIns &s) { ::symlink("/usr/bin/perl", s.file("bin/perl").c_str()); }

std::function<void(StandIns &, testkit::Scenario &)> standIn(std::string const &program, std::vector<Reply> replies = {Reply{}},
                                                             bool withDisplay = true) {
    // Everything is captured by value, since the returned function runs long after the arguments
    // of standIn are gone.
    return [=](StandIns &s, testkit::Scenario &sc) {
        s.add(program, replies);
        withDisplay ? display(sc) : noDisplay(sc);
    };
}

Reply const kZenityVersion{"3.44.0\n", 0, "", "--version"};

// osascript on macOS 10.15 (no activation lines around the scripts).
void osascript(StandIns &s, testkit::Scenario &sc) {
    // The version question is the second argument, after "-e", and is answered with 10.15.
    // lastCall skips this question through isProbe, so the script that is read back is the
    // dialog's.
    s.add("osascript", {Reply{"", 0, "", "", "[ \"$2\" = 'set osver to system version of (system info)' ] && { echo 10.15; exit 0; }"}});
    darwin(sc);
}

// notify-send, for an "ok" message box and for the popup alike: one summary
// line holding the title and the flattened message.
Target notifySendTarget(Dialog dialog) {
    // The summary is taken from the last argument, where a leading "-" counts as a failure unless
    // a "--" came before it. Title "T" and message "M" are wanted as "T | M", the message in its
    // one-line form.
    return {"notify-send", dialog, standIn("notify-send"),
            [](Trace const &t) {
                Seen s;
                if (auto a = lastCall(t, "notify-send")) {
                    put(s, "icon", after(*a, "-i"));
                    if (!a->empty()) s["summary"] = asPositional(*a, a->size() - 1);
                }
                return s;
            },
            [](Texts const &t) {
                return Seen{{"icon", t.icon}, {"summary", t.title + " | " + testkit::oneLineForm(t.message)}};
            }};
}

// The order at the end of this list matters: the last three entries get their base texts and
// skipped fields in a loop that counts back from the end.
std::vector<Target> messageTargets() {
    std::vector<Target> out;
    auto titleAndText = [](std::string const &program, std::string (*render)(std::string const &), char const *titleKey,
                           char const *textKey) {
        // Gives the reader and the expectation as a pair, so that both use the same keys. `render`
        // turns the message into the form the program needs, for instance with its markup escaped.
        return std::make_pair(
            [=](Trace const &t) {
                Seen s;
                if (auto a = lastCall(t, program)) {
                    // A key that ends in "=" is looked up as a prefix, any other as an option
                    // whose value is the next argument.
                    put(s, "title", *titleKey == '-' && titleKey[1] == '-' && std::string(titleKey).back() == '='
                                        ? prefixed(*a, titleKey) : after(*a, titleKey));
                    put(s, "message", std::string(textKey).back() == '=' ? prefixed(*a, textKey) : after(*a, textKey));
                }
                return s;
            },
            [=](Texts const &t) { return Seen{{"title", t.title}, {"message", render(t.message)}}; });
    };
    // A long message goes to the scrolling text view, which reads it as it
    // is from standard input.
    auto textView = [](std::string const &program, auto seen) {
        // Wraps a reader and supplies a setup that logs standard input when the program is started
        // with --text-info. zenity also needs a reply to its version question, which the other
        // three programs do without.
        return std::make_pair(
            [=](StandIns &s, testkit::Scenario &sc) {
                std::vector<Reply> replies;
                if (program == "zenity") replies.push_back(kZenityVersion);
                Reply r;
                r.script = "case \" $* \" in *' --text-info '*) { printf 'CALL\\000__stdin\\000'; cat; "
                           "printf '\\000END\\000'; } >> '" + s.root() + "/calls.log';; esac";
                replies.push_back(r);
                s.add(program, replies);
                display(sc);
            },
            [=](Trace const &t) {
                Seen out = seen(t);
                auto const a = lastCall(t, program);
                if (a && std::find(a->begin(), a->end(), "--text-info") != a->end()) {
                    // The view takes the message from standard input, so whatever the inner reader
                    // found for it is discarded first. If no input was logged the key stays
                    // absent, and the case fails instead of passing on a leftover value.
                    out.erase("message");
                    if (auto in = lastCall(t, "__stdin")) out["message"] = in->empty() ? "" : (*in)[0];
                }
                return out;
            });
    };
    for (std::string program : {"zenity", "matedialog", "qarma", "yad"}) {
        auto [seen, want] = titleAndText(program, gtk, "--title=", "--text=");
        auto [setup, seenWithView] = textView(program, seen);
        // The view shows the text as it is, not as markup.
        auto wantWithView = [want = want](Texts const &t) {
            // Asks the library's own longText, so the test follows the limit the library applies.
            // Below it the markup form from `want` holds.
            Seen out = want(t);
            if (gvx::longText(t.message)) out["message"] = t.message;
            return out;
        };
        out.push_back({program, Dialog::Message, setup, seenWithView, wantWithView});
    }
    out.push_back({"kdialog", Dialog::Message, standIn("kdialog"),
                   [](Trace const &t) {
                       Seen s;
                       if (auto a = lastCall(t, "kdialog")) {
                           // The message is read by its place, directly after the box option,
                           // since kdialog has no option name for it.
                           if (a->size() > 1) s["message"] = (*a)[1];
                           put(s, "title", after(*a, "--title"));
                       }
                       return s;
                   },
                   [](Texts const &t) { return Seen{{"title", qtShown(t.title)}, {"message", qtShown(kde(t.message))}}; }});
    out.push_back({"osascript", Dialog::Message, osascript,
                   appleSeen,
                   [](Texts const &t) { return Seen{{"shell-free code", "yes"}, {"lit0", t.message}, {"lit1", t.title}}; }});
    for (std::string program : {"gxmessage", "gmessage", "xmessage"}) {
        out.push_back({program, Dialog::Message,
                       [program](StandIns &s, testkit::Scenario &sc) { s.add(program, {stdinToLog(s)}), display(sc); },
                       [program](Trace const &t) {
                           Seen s;
                           if (auto a = lastCall(t, program)) {
                               // A message is either the argument after "-center" or, when that is
                               // "-file", the logged standard input. Given directly, a text
                               // starting with "-" or "+" would be taken for an option, as "+rv"
                               // is by X toolkit programs, so it is marked and cannot match.
                               put(s, "title", after(*a, "-title"));
                               auto m = after(*a, "-center");
                               if (m && *m == "-file") m = lastCall(t, "__stdin") ? (*lastCall(t, "__stdin"))[0] : "";
                               else if (m && !m->empty() && ((*m)[0] == '-' || (*m)[0] == '+')) m = "<read as an option: " + *m + ">";
                               put(s, "message", m);
                           }
                           return s;
                       },
                       [](Texts const &t) { return Seen{{"title", t.title}, {"message", t.message}}; }});
    }
    for (std::string program : {"gdialog", "Xdialog"}) {
        out.push_back({program, Dialog::Message, standIn(program),
                       [program](Trace const &t) {
                           Seen s;
                           if (auto a = lastCall(t, program)) put(s, "title", after(*a, "--title")), put(s, "message", boxMessage(*a));
                           return s;
                       },
                       [program](Texts const &t) {
                           // gdialog has to get both texts untouched. Xdialog is a GTK program
                           // that looks for its options in each argument, hence the leading blank
                           // in dialogShown.
                           if (program != "Xdialog") return Seen{{"title", t.title}, {"message", t.message}};
                           return Seen{{"title", dialogShown(t.title)}, {"message", dialogShown(t.message)}};
                       }});
    }
    for (std::string program : {"dialog", "whiptail"}) {
        Target w{program + " in a terminal window", Dialog::Message,
                 [program](StandIns &s, testkit::Scenario &sc) {
                     s.add(program).add("xterm", {windowRunner(s, false)}).real("bash");
                     display(sc);
                 },
                 [program](Trace const &t) {
                     Seen s;
                     if (auto a = lastCall(t, program)) put(s, "title", after(*a, "--title")), put(s, "message", boxMessage(*a));
                     return s;
                 },
                 [program](Texts const &t) {
                     if (program != "dialog") return Seen{{"title", t.title}, {"message", t.message}};
                     return Seen{{"title", dialogShown(t.title)}, {"message", dialogShown(t.message)}};
                 }};
        // All three are needed to get a window: curses programs allowed, a terminal for the
        // scripts' /dev/tty, and standard output away from it, so that the library does not use
        // the terminal it is on.
        w.curses = w.onTerminal = w.noStdout = true;
        // The icon and dialog types never reach these command lines.
        w.skipFields = {"icon type", "dialog type"};
        out.push_back(w);
    }
    {
        Target w{"basic prompt in a terminal window", Dialog::Message,
                 [](StandIns &s, testkit::Scenario &sc) { s.add("xterm", {windowRunner(s, true)}).real("bash"), display(sc); },
                 [](Trace const &t) { return screen(t) ? Seen{{"screen", *screen(t)}} : Seen{}; },
                 [](Texts const &t) {
                     // An unknown dialog type is an "ok" box.
                     bool const asks = t.type == "yesno";
                     // With the plain texts the whole screen is "T", an empty line, "M" and "y/n:
                     // ". A hostile dialog type is not "yesno", so the case then wants "press
                     // enter to continue ". Comparing the whole screen also catches output that an
                     // executed text would add.
                     return Seen{{"screen", t.title + "\n\n" + t.message + "\n" + (asks ? "y/n: " : "press enter to continue ")}};
                 }};
        w.warningShown = w.onTerminal = w.noStdout = true;
        w.skipFields = {"icon type"};
        out.push_back(w);
    }
    {
        // The script runs in the real python 3, and the fake tkinter records the arguments as
        // python resolved them. Quoting mistakes therefore show up as a different value, a syntax
        // error or no record.
        Target py{"python3 tkinter", Dialog::Message,
                  [](StandIns &s, testkit::Scenario &sc) { python3(s), display(sc); },
                  [](Trace const &t) {
                      Seen s;
                      if (auto r = record(t)) {
                          if (r->count("title")) s["title"] = r->at("title");
                          if (r->count("message")) s["message"] = r->at("message");
                      }
                      return s;
                  },
                  [](Texts const &t) { return Seen{{"title", t.title}, {"message", t.message}}; }};
        out.push_back(py);
    }
    out.push_back({"python2 tkinter", Dialog::Message, standIn("python2"),
                   [](Trace const &t) {
                       Seen s;
                       if (auto a = lastCall(t, "python2"); a && a->size() > 2) {
                           put(s, "title", pythonLiteralAfter(a->back(), "title"));
                           put(s, "message", pythonLiteralAfter(a->back(), "message"));
                       }
                       return s;
                   },
                   [](Texts const &t) { return Seen{{"title", t.title}, {"message", t.message}}; }});
    // The notifications stand in for a plain "ok" box only.
    auto notifyRecord = [](Trace const &t) {
        Seen s;
        if (auto r = record(t))
            for (char const *k : {"icon", "summary", "body"})
                if (r->count(k)) s[k] = r->at(k);
        return s;
    };
    auto notifyWant = [](Texts const &t) { return Seen{{"icon", t.icon}, {"summary", t.title}, {"body", t.message}}; };
    {
        Target py{"python dbus", Dialog::Message,
                  [](StandIns &s, testkit::Scenario &sc) {
                      python3(s), display(sc);
                      // Breaks the fake tkinter, which would otherwise be used for the message
                      // box, so that the python dbus notification gets its turn.
                      sc.env["FAKE_TK_BROKEN"] = "1";
                  },
                  notifyRecord, notifyWant};
        out.push_back(py);
        out.push_back({"perl dbus", Dialog::Message, [](StandIns &s, testkit::Scenario &sc) { perl(s), display(sc); },
                       notifyRecord, notifyWant});
    }
    out.push_back(notifySendTarget(Dialog::Message));
    // Covers python dbus, perl dbus and notify-send, the last three entries. They are reached only
    // by an "ok" box, so the base type changes, and cases with a hostile dialog type would lead to
    // another backend. Push new targets above these three, or adjust the count.
    for (std::size_t i = out.size() - 3; i < out.size(); ++i) {
        out[i].base.type = "ok";
        out[i].skipFields = {"dialog type"};
    }
    return out;
}

}  // namespace

namespace {

// The input box's fields: title, message, default input (none in password
// mode, where the programs get an empty or no default).
Seen inputWant(Texts const &t, std::string (*render)(std::string const &)) {
    Seen s{{"title", t.title}, {"message", render(t.message)}};
    // The key is always set. In password mode it is empty, which makes the comparison fail if a
    // default shows up where none was given.
    s["default"] = t.defaultInput ? *t.defaultInput : "";
    return s;
}

std::string asIs(std::string const &m) { return m; }
// inputWant handles the message through `render`; the title and a given default are treated here,
// because dialog looks for options in those arguments as well.
Seen dialogInputWant(Texts const &t) {
    Seen s = inputWant(t, dialogShown);
    s["title"] = dialogShown(s["title"]);
    if (t.defaultInput) s["default"] = dialogShown(*t.defaultInput);
    return s;
}
std::string zenityEntry(std::string const &m) { return testkit::zenityEntryForm(m); }

// dialog, whiptail, gdialog and Xdialog: --title "T" [...] --inputbox [--] "M" 10 60 [--] ["D"]
Seen boxSeen(Args const &a) {
    Seen s;
    put(s, "title", after(a, "--title"));
    std::size_t i = 0;
    while (i < a.size() && a[i] != "--inputbox" && a[i] != "--passwordbox") ++i;
    put(s, "message", boxMessage(a));
    // The positions count from the box option: message +1, height +2, width +3, default +4. In
    // "--inputbox -- M 10 60 -- D" the first "--" moves `i` to 1, so `k` is 5, and the second one
    // moves it to 6, where "D" stands. In "--inputbox -- 10 60 D" the "--" is the message, nothing
    // moves, and `k` is 4.
    if (i + 2 < a.size() && a[i + 1] == "--" && a[i + 2] != "10") ++i;
    std::size_t k = i + 4;
    if (k + 1 < a.size() && a[k] == "--") ++k;
    s["default"] = k < a.size() ? a[k] : "";
    return s;
}

std::vector<Target> inputTargets() {
    std::vector<Target> out;
    out.push_back({"osascript", Dialog::Input, osascript,
                   appleSeen,
                   [](Texts const &t) {
                       return Seen{{"shell-free code", "yes"}, {"lit0", t.message}, {"lit1", t.defaultInput ? *t.defaultInput : ""},
                                   {"lit2", t.title}};
                   }});
    out.push_back({"kdialog", Dialog::Input, standIn("kdialog"),
                   [](Trace const &t) {
                       Seen s;
                       auto a = lastCall(t, "kdialog");
                       if (!a) return s;
                       put(s, "title", after(*a, "--title"));
                       std::size_t i = 0;
                       while (i + 2 < a->size() && (*a)[i] != "--inputbox" && (*a)[i] != "--password") ++i;
                       if (i + 2 >= a->size()) return s;
                       s["message"] = (*a)[i + 1];
                       // Message and default follow the box option directly. A "--" before the
                       // default is skipped, and asPositional then looks for that same "--":
                       // without it a default starting with "-" is reported as read as an option.
                       std::size_t k = i + 2;
                       if ((*a)[k] == "--" && k + 1 < a->size()) ++k;
                       s["default"] = asPositional(*a, k);
                       return s;
                   },
                   [](Texts const &t) {
                       // The text box's label takes "&" for an access key.
                       Seen s = inputWant(t, t.defaultInput ? kdeLabel : kde);
                       // Qt searches all arguments for its own options, so the blank applies to
                       // each of the three texts, after the message has been put in kdialog's
                       // form.
                       for (char const *k : {"title", "message", "default"}) s[k] = qtShown(s[k]);
                       return s;
                   }});
    auto zenitySeen = [](std::string const &program) {
        return [program](Trace const &t) {
            Seen s;
            auto a = lastCall(t, program);
            if (!a) return s;
            put(s, "title", prefixed(*a, "--title="));
            put(s, "message", prefixed(*a, "--text="));
            // No option and an empty option read the same here, so in password mode it does not
            // matter which of the two the library chooses.
            s["default"] = prefixed(*a, "--entry-text=").value_or("");
            return s;
        };
    };
    out.push_back({"zenity", Dialog::Input, standIn("zenity", {kZenityVersion, Reply{}}), zenitySeen("zenity"),
                   [](Texts const &t) { return inputWant(t, zenityEntry); }});
    out.push_back({"matedialog", Dialog::Input, standIn("matedialog"), zenitySeen("matedialog"),
                   [](Texts const &t) { return inputWant(t, zenityEntry); }});
    out.push_back({"qarma", Dialog::Input, standIn("qarma"), zenitySeen("qarma"), [](Texts const &t) { return inputWant(t, asIs); }});
    out.push_back({"yad", Dialog::Input, standIn("yad"),
                   [zenitySeen](Trace const &t) {
                       Seen s = zenitySeen("yad")(t);
                       // Applied to what yad received, so that the wanted value can stay the same
                       // gtk form the other expectations use.
                       if (s.count("message")) s["message"] = testkit::withoutUnbrokenSpan(s["message"]);
                       return s;
                   },
                   [](Texts const &t) { return inputWant(t, gtk); }});
    for (std::string program : {"gxmessage", "gmessage"}) {
        out.push_back({program, Dialog::Input,
                       [program](StandIns &s, testkit::Scenario &sc) { s.add(program, {stdinToLog(s, 2)}), display(sc); },
                       [program](Trace const &t) {
                           Seen s;
                           auto a = lastCall(t, program);
                           if (!a) return s;
                           put(s, "title", after(*a, "-title"));
                           auto m = after(*a, "-center");
                           if (m && *m == "-file") m = lastCall(t, "__stdin") ? (*lastCall(t, "__stdin"))[0] : "";
                           else if (m && !m->empty() && ((*m)[0] == '-' || (*m)[0] == '+')) m = "<read as an option: " + *m + ">";
                           put(s, "message", m);
                           put(s, "default", after(*a, "-entrytext"));
                           return s;
                       },
                       // Password mode changes nothing: the default is given as empty.
                       [](Texts const &t) { return inputWant(t, asIs); }});
    }
    for (std::string program : {"gdialog", "Xdialog"})
        out.push_back({program, Dialog::Input, standIn(program),
                       [program](Trace const &t) { return lastCall(t, program) ? boxSeen(*lastCall(t, program)) : Seen{}; },
                       [program](Texts const &t) { return program == "Xdialog" ? dialogInputWant(t) : inputWant(t, asIs); }});
    {
        Target here{"dialog on this terminal", Dialog::Input,
                    standIn("dialog", {Reply{"Version: 1.3-20230209\n", 0, "", "--version"}, Reply{}}, false),
                    [](Trace const &t) { return lastCall(t, "dialog") ? boxSeen(*lastCall(t, "dialog")) : Seen{}; },
                    dialogInputWant};
        // noStdout stays false, and the setup gives no display: dialog then runs directly on the
        // caller's terminal and no window is opened.
        here.onTerminal = here.curses = true;
        out.push_back(here);
        Target window{"whiptail in a terminal window", Dialog::Input,
                      [](StandIns &s, testkit::Scenario &sc) {
                          s.add("whiptail").add("xterm", {windowRunner(s, false)}).real("bash");
                          display(sc);
                      },
                      [](Trace const &t) { return lastCall(t, "whiptail") ? boxSeen(*lastCall(t, "whiptail")) : Seen{}; },
                      [](Texts const &t) { return inputWant(t, asIs); }};
        window.onTerminal = window.noStdout = window.curses = true;
        out.push_back(window);
    }
    {
        Target w{"basic prompt in a terminal window", Dialog::Input,
                 [](StandIns &s, testkit::Scenario &sc) { s.add("xterm", {windowRunner(s, true)}).real("bash"), display(sc); },
                 [](Trace const &t) { return screen(t) ? Seen{{"screen", *screen(t)}} : Seen{}; },
                 [](Texts const &t) { return Seen{{"screen", t.title + "\n\n" + t.message + "\n"}}; }};
        w.warningShown = w.onTerminal = w.noStdout = true;
        w.skipFields = {"default input"};  // the basic prompt shows no default
        out.push_back(w);
    }
    {
        Target py{"python3 tkinter", Dialog::Input, [](StandIns &s, testkit::Scenario &sc) { python3(s), display(sc); },
                  [](Trace const &t) {
                      Seen s;
                      if (auto r = record(t)) {
                          // The fake records tkinter's own argument names, which are mapped to the
                          // keys of inputWant. An absent initialvalue stands for an empty default,
                          // as in password mode.
                          for (auto [from, to] : {std::pair{"title", "title"}, {"prompt", "message"}, {"initialvalue", "default"}})
                              if (r->count(from)) s[to] = r->at(from);
                          if (!r->count("initialvalue")) s["default"] = "";
                      }
                      return s;
                  },
                  [](Texts const &t) { return inputWant(t, asIs); }};
        out.push_back(py);
    }
    out.push_back({"python2 tkinter", Dialog::Input, standIn("python2"),
                   [](Trace const &t) {
                       Seen s;
                       if (auto a = lastCall(t, "python2"); a && a->size() > 2) {
                           put(s, "title", pythonLiteralAfter(a->back(), "title"));
                           put(s, "message", pythonLiteralAfter(a->back(), "prompt"));
                           s["default"] = pythonLiteralAfter(a->back(), "initialvalue").value_or("");
                       }
                       return s;
                   },
                   [](Texts const &t) { return inputWant(t, asIs); }});
    return out;
}

}  // namespace

namespace {

// Turns an absent value into a value of its own, so that an expectation can demand that an option
// is not passed. A plain absent key could not be asked for.
std::string none(std::optional<std::string> const &v) { return v.value_or("(none)"); }

// The separator after each literal makes their number and their borders part of the comparison:
// {"a", "b"} and {"ab"} give different results.
std::string joinLiterals(std::vector<std::string> const &items) {
    std::string out;
    for (std::string const &i : items) out += i + '\x01';
    return out;
}

// What the file dialogs' filter looks like to kdialog and the zenity family.
std::string kdialogFilterWant(Texts const &t) {
    if (t.patternRejected) return "(none)";
    // "Desc" and "*.txt" give "Desc (*.txt)". Without a description the pattern takes its place:
    // "*.txt (*.txt)".
    return (t.description.empty() ? t.pattern : t.description) + " (" + t.pattern + ")";
}
std::string zenityFilterWant(Texts const &t) {
    if (t.patternRejected) return "(none)";
    // "Desc" and "*.txt" give "Desc | *.txt". Without a description only the blank and the pattern
    // remain: " *.txt".
    return (t.description.empty() ? "" : t.description + " |") + " " + t.pattern;
}

std::string cursesPathWant(Dialog d, Texts const &t, bool newWindow) {
    std::string const path = t.path.value_or("");
    if (path.empty()) return newWindow && !t.home.empty() ? t.home + (t.home.back() == '/' ? "" : "/") : "./";
    // "./" keeps a path from looking like an option and gives a bare file name a folder: "-x/y"
    // becomes "./-x/y" and "a.txt" becomes "./a.txt". A folder named "sub" needs no "./" but gets
    // its closing slash, "sub/". An empty path starts in the home folder in a new window and in
    // "./" otherwise.
    bool const dotSlash = path[0] == '-' || (d != Dialog::Folder && path.find('/') == std::string::npos);
    std::string out = (dotSlash ? "./" : "") + path;
    if (d == Dialog::Folder && path.back() != '/') out += "/";
    return out;
}

// The file dialogs through the file chooser portal (first by its setting),
// whose stand-in records each call's title and options and answers Cancel.
Target portalTarget(Dialog d) {
    auto held = std::make_shared<BusHolder>();
    Target t{"portal", d,
             [held](StandIns &s, testkit::Scenario &sc) {
                 // The bus is started here and not when the target is built, because the list of
                 // targets is built again for each test and each test name. The log and the reply
                 // file exist before the portal starts, and the log's path is known to busRecord
                 // from here on.
                 held->bus = std::make_unique<testkit::PrivateBus>();
                 held->portalLog = s.file("portal.log");
                 std::string const reply = s.file("portal.reply");
                 testkit::writeFile(held->portalLog, "");
                 testkit::writeFile(reply, "{\"code\": 1}");
                 held->portal = testkit::startFakePortal(*held->bus, {{"FAKE_PORTAL_LOG", held->portalLog},
                                                                      {"FAKE_PORTAL_REPLY", reply}});
                 // Replaces the empty address the test sets for all targets. This works because
                 // the test fills the environment before it runs the setup.
                 sc.env["DBUS_SESSION_BUS_ADDRESS"] = held->bus->address();
                 sc.env["GULVEX_PORTAL_FIRST"] = "1";
                 display(sc);
             },
             [](Trace const &tr) {
                 Seen s;
                 for (nlohmann::json const &call : tr.bus) {
                     // Skips entries that are no chooser call and reads the first one that has a
                     // title. If none came, "sent" is "no", the same answer the expectation gives
                     // for texts that D-Bus cannot carry.
                     if (!call.contains("title")) continue;
                     nlohmann::json const &o = call["options"];
                     s["title"] = call["title"];
                     s["name"] = o.contains("current_name") ? o["current_name"].get<std::string>() : "(none)";
                     auto bytes = [&o](char const *key) {
                         if (!o.contains(key)) return std::string("(none)");
                         std::string text;
                         // The portal takes paths as byte arrays that end in a zero byte. Zeros
                         // are left out, so the text can be compared with the plain path.
                         for (int byte : o[key]["bytes"])
                             if (byte != 0) text += static_cast<char>(byte);
                         return text;
                     };
                     s["folder"] = bytes("current_folder");
                     s["file"] = bytes("current_file");
                     // Takes the name of the first filter and the glob of its first rule, which is
                     // enough since call passes a single pattern.
                     s["filter"] = o.contains("filters") ? o["filters"][0][0].get<std::string>() + " " +
                                                               o["filters"][0][1][0][1].get<std::string>()
                                                         : "(none)";
                     return s;
                 }
                 s["sent"] = "no";
                 return s;
             },
             [d](Texts const &t) {
                 // The path is made absolute in the working directory; the
                 // save chooser gets its last part as the name (a name that
                 // is no UTF-8 as the existing file, else not at all), every
                 // chooser its folder where that folder exists.
                 std::string path = t.path.value_or("");
                 // With the working directory /w, "a/b.txt" becomes "/w/a/b.txt", which splits
                 // into the folder "/w/a/" and the name "b.txt". A path that ends in "/" has an
                 // empty name, so the save chooser gets none.
                 if (!path.empty() && path[0] != '/') path = t.cwd + "/" + path;
                 std::string const folder = path.empty() ? "" : path.substr(0, path.rfind('/') + 1);
                 std::string const name = path.empty() ? "" : path.substr(path.rfind('/') + 1);
                 bool const filtered = d != Dialog::Folder && !t.patternRejected;
                 bool const named = d == Dialog::Save && !name.empty();
                 bool const nameSendable = sendable({&name});
                 // The description and the pattern count only when a filter is sent at all. A
                 // folder dialog, or a filter that was refused, still reaches the portal.
                 if (!sendable({&t.title}) || (filtered && !sendable({&t.description, &t.pattern})))
                     return Seen{{"sent", "no"}};
                 struct stat st {};
                 // The file system is asked after the scenario has ended, so the expectation
                 // relies on the cases leaving the folders as they found them.
                 bool const folderExists = !folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
                 bool const fileExists = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
                 return Seen{{"title", t.title},
                             {"name", named && nameSendable ? name : "(none)"},
                             {"file", named && !nameSendable && fileExists ? path : "(none)"},
                             {"folder", folderExists ? folder : "(none)"},
                             {"filter", filtered ? (t.description.empty() ? t.pattern : t.description) + " " +
                                                       gvx::caseFreeGlob(t.pattern)
                                                 : "(none)"}};
             }};
    // A function and not a string, since the path is empty until the setup has run.
    t.busRecord = [held] { return held->portalLog; };
    return t;
}

std::vector<Target> fileTargets(Dialog d) {
    std::vector<Target> out;
    out.push_back(portalTarget(d));
    bool const folder = d == Dialog::Folder;
    out.push_back({"kdialog", d, standIn("kdialog"),
                   [folder](Trace const &t) {
                       Seen s;
                       auto a = lastCall(t, "kdialog");
                       if (!a || a->size() < 2) return s;
                       s["title"] = none(after(*a, "--title"));
                       s["path"] = (*a)[1];
                       if (folder) return s;
                       // The filter is looked for after a "--" first. Otherwise it is the third
                       // argument, unless that one starts with "--" and is thus an option, which
                       // means that no filter was given.
                       if (auto f = after(*a, "--")) s["filter"] = *f;
                       else s["filter"] = a->size() > 2 && (*a)[2].rfind("--", 0) != 0 ? (*a)[2] : "(none)";
                       return s;
                   },
                   [folder](Texts const &t) {
                       std::string const path = t.path.value_or("");
                       // kdialog is always given a start path: a relative one is put behind the
                       // working directory, and an empty one becomes the working directory with a
                       // slash.
                       Seen s{{"title", qtShown(t.title)}, {"path", !path.empty() && path[0] == '/' ? path : t.cwd + "/" + path}};
                       if (!folder) s["filter"] = kdialogFilterWant(t);
                       return s;
                   }});
    for (std::string program : {"zenity", "matedialog", "qarma", "yad"}) {
        out.push_back({program, d, standIn(program),
                       [program, folder](Trace const &t) {
                           Seen s;
                           auto a = lastCall(t, program);
                           if (!a) return s;
                           s["title"] = none(prefixed(*a, "--title="));
                           s["path"] = none(prefixed(*a, "--filename="));
                           if (!folder) s["filter"] = none(prefixed(*a, "--file-filter="));
                           return s;
                       },
                       // A relative path gets the working directory in front.
                       [folder](Texts const &t) {
                           std::string const path = t.path.value_or("");
                           Seen s{{"title", t.title},
                                  {"path", path.empty() ? "(none)" : path[0] == '/' ? path : t.cwd + "/" + path}};
                           if (!folder) s["filter"] = zenityFilterWant(t);
                           return s;
                       }});
    }
    out.push_back({"osascript", d, osascript,
                   [](Trace const &t) {
                       Seen s;
                       auto a = lastCall(t, "osascript");
                       if (!a) return s;
                       testkit::AppleScriptReading const r = testkit::readAppleScript(testkit::appleScriptOf(*a));
                       s["shell-free code"] = r.code.find("shell") == std::string::npos ? "yes" : r.code;
                       s["literals"] = joinLiterals(r.literals);
                       return s;
                   },
                   [d](Texts const &t) {
                       // The list follows the order of the literals in the script: title, folder,
                       // then the proposed name when saving, or the bare extension and the "|"
                       // between several answers when opening. A pattern of two characters or
                       // fewer leaves no extension and adds no literal.
                       std::vector<std::string> lit{t.title};
                       std::string const path = t.path.value_or("");
                       if (d == Dialog::Folder) {
                           if (!path.empty()) lit.push_back(path);
                       } else {
                           std::string const dir = gvx::directoryOfPath(path), name = gvx::lastNameOfPath(path);
                           if (!dir.empty()) lit.push_back(dir);
                           if (d == Dialog::Save && !name.empty()) lit.push_back(name);
                           if (d == Dialog::Open && !t.patternRejected && t.pattern.size() > 2) lit.push_back(t.pattern.substr(2));
                           if (d == Dialog::Open && t.multiple) lit.push_back("|");
                       }
                       return Seen{{"shell-free code", "yes"}, {"literals", joinLiterals(lit)}};
                   }});
    // python: title, initialdir, initialfile, the filter's description and pattern.
    auto pythonWant = [d](Texts const &t) {
        Seen s{{"title", t.title}};
        std::string const path = t.path.value_or("");
        if (d == Dialog::Folder) {
            s["initialdir"] = path.empty() ? "(none)" : path;
            return s;
        }
        std::string const dir = gvx::directoryOfPath(path), name = gvx::lastNameOfPath(path);
        s["initialdir"] = dir.empty() ? "(none)" : dir;
        // With several files to choose, Tk would add a start file to every
        // answer, so the open dialog then names only the directory.
        bool const startFile = !(d == Dialog::Open && t.multiple);
        s["initialfile"] = name.empty() || !startFile ? "(none)" : name;
        // A pattern that ends in "*" accepts any extension, so the scripts get no filter for it:
        // "*.*" gives "(none)" twice, "*.txt" is kept. A kept filter may still have an empty
        // description.
        bool const filtered = !t.patternRejected && !t.pattern.empty() && t.pattern.back() != '*';
        s["description"] = filtered ? t.description : "(none)";
        s["pattern"] = filtered ? t.pattern : "(none)";
        return s;
    };
    {
        Target py{"python3 tkinter", d, [](StandIns &s, testkit::Scenario &sc) { python3(s), display(sc); },
                  [folder](Trace const &t) {
                      Seen s;
                      auto r = record(t);
                      if (!r) return s;
                      auto v = [&](char const *k) { return r->count(k) ? r->at(k) : std::string("(none)"); };
                      s["title"] = v("title");
                      s["initialdir"] = v("initialdir");
                      if (folder) return s;
                      s["initialfile"] = v("initialfile");
                      s["description"] = v("description");
                      s["pattern"] = v("pattern0");
                      return s;
                  },
                  pythonWant};
        out.push_back(py);
    }
    out.push_back({"python2 tkinter", d, standIn("python2"),
                   [folder](Trace const &t) {
                       Seen s;
                       auto a = lastCall(t, "python2");
                       if (!a || a->size() < 3) return s;
                       std::string const &script = a->back();
                       s["title"] = none(pythonLiteralAfter(script, "title"));
                       s["initialdir"] = none(pythonLiteralAfter(script, "initialdir"));
                       if (folder) return s;
                       s["initialfile"] = none(pythonLiteralAfter(script, "initialfile"));
                       // The script holds filetypes=(('Desc',('*.txt', and so on. The first marker
                       // ends at the quote that opens the description. The second runs from the
                       // quote that closes it to the one that opens the pattern. A change in how
                       // the script writes its filter has to be repeated in both.
                       s["description"] = none(pythonLiteralFrom(script, "filetypes=(('"));
                       s["pattern"] = none(pythonLiteralFrom(script, "',('"));
                       return s;
                   },
                   pythonWant});
    auto cursesSeen = [folder](std::string const &program) {
        return [program, folder](Trace const &t) {
            Seen s;
            auto a = lastCall(t, program);
            if (!a) return s;
            s["title"] = none(after(*a, "--title"));
            // The path follows the box option directly, --dselect for folders and --fselect for
            // files.
            s["path"] = none(after(*a, folder ? "--dselect" : "--fselect"));
            return s;
        };
    };
    out.push_back({"Xdialog", d, standIn("Xdialog"), cursesSeen("Xdialog"),
                   [d](Texts const &t) { return Seen{{"title", dialogShown(t.title)}, {"path", cursesPathWant(d, t, false)}}; }});
    Target here{"dialog on this terminal", d, standIn("dialog", {Reply{}}, false), cursesSeen("dialog"),
                [d](Texts const &t) { return Seen{{"title", dialogShown(t.title)}, {"path", cursesPathWant(d, t, false)}}; }};
    here.onTerminal = here.curses = true;
    out.push_back(here);
    Target window{"dialog in a terminal window", d,
                  [](StandIns &s, testkit::Scenario &sc) {
                      s.add("dialog").add("xterm", {windowRunner(s, false)}).real("bash");
                      display(sc);
                  },
                  cursesSeen("dialog"),
                  [d](Texts const &t) { return Seen{{"title", dialogShown(t.title)}, {"path", cursesPathWant(d, t, true)}}; }};
    window.curses = window.onTerminal = window.noStdout = true;
    out.push_back(window);
    return out;
}

std::vector<Target> colorTargets() {
    std::vector<Target> out;
    // `title` and `start` pick their value from the arguments, so one reader serves programs that
    // name their options differently. The result depends only on the last call that is no probe.
    auto both = [](std::string const &program, std::function<std::optional<std::string>(Args const &)> title,
                   std::function<std::optional<std::string>(Args const &)> start) {
        return [=](Trace const &t) {
            Seen s;
            if (auto a = lastCall(t, program)) put(s, "title", title(*a)), put(s, "start", start(*a));
            return s;
        };
    };
    auto want = [](Texts const &t) { return Seen{{"title", t.title}, {"start", t.hex}}; };
    out.push_back({"kdialog", Dialog::Color, standIn("kdialog"),
                   both("kdialog", [](Args const &a) { return after(a, "--title"); }, [](Args const &a) { return after(a, "--default"); }),
                   [](Texts const &t) { return Seen{{"title", qtShown(t.title)}, {"start", t.hex}}; }});
    for (std::string program : {"zenity", "matedialog", "qarma"})
        out.push_back({program, Dialog::Color, standIn(program, {kZenityVersion, Reply{}}),
                       both(program, [](Args const &a) { return prefixed(a, "--title="); },
                            [](Args const &a) { return prefixed(a, "--color="); }),
                       want});
    out.push_back({"yad", Dialog::Color, standIn("yad"),
                   both("yad", [](Args const &a) { return prefixed(a, "--title="); },
                        [](Args const &a) { return prefixed(a, "--init-color="); }),
                   want});
    out.push_back({"Xdialog", Dialog::Color, standIn("Xdialog"),
                   both("Xdialog", [](Args const &a) { return after(a, "--colorsel"); },
                        [](Args const &a) {
                            // Xdialog takes the start colour as three separate numbers, read by
                            // position. With fewer than seven arguments they are not all there,
                            // and the key is left out.
                            return a.size() > 6 ? std::optional<std::string>(a[4] + " " + a[5] + " " + a[6]) : std::nullopt;
                        }),
                   [](Texts const &t) {
                       unsigned char rgb[3];
                       // The text is turned into numbers by the library's own hexPairs: "#f5ca20"
                       // is wanted as "245 202 32". guarded has already made sure that it is seven
                       // characters long.
                       gvx::hexPairs(t.hex, rgb);
                       return Seen{{"title", dialogShown(t.title)}, {"start", std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) + " " +
                                                                     std::to_string(rgb[2])}};
                   }});
    {
        Target py{"python3 tkinter", Dialog::Color, [](StandIns &s, testkit::Scenario &sc) { python3(s), display(sc); },
                  [](Trace const &t) {
                      Seen s;
                      if (auto r = record(t)) {
                          if (r->count("title")) s["title"] = r->at("title");
                          if (r->count("color")) s["start"] = r->at("color");
                      }
                      return s;
                  },
                  want};
        out.push_back(py);
    }
    out.push_back({"python2 tkinter", Dialog::Color, standIn("python2"),
                   [](Trace const &t) {
                       Seen s;
                       if (auto a = lastCall(t, "python2"); a && a->size() > 2)
                           put(s, "title", pythonLiteralAfter(a->back(), "title")), put(s, "start", pythonLiteralAfter(a->back(), "color"));
                       return s;
                   },
                   want});
    // AppleScript gets the colour as numbers and no title at all.
    out.push_back({"osascript", Dialog::Color, osascript,
                   appleSeen, [](Texts const &) { return Seen{{"shell-free code", "yes"}, {"lit0", " "}}; }});
    return out;
}

// The notification sent in process to the desktop's notification service
// (one that shows the body as plain text): the daemon gets the texts.
Target inProcessNotifyTarget() {
    auto held = std::make_shared<BusHolder>();
    Target t{"in process dbus", Dialog::Notify,
             [held](StandIns &, testkit::Scenario &sc) {
                 held->bus = std::make_unique<testkit::PrivateBus>();
                 // The service announces "body" and no markup, so the message has to arrive
                 // without escapes. The answer 7 stands for the id of the new notification.
                 held->bus->startService("org.freedesktop.Notifications",
                                         {"--reply", "GetCapabilities=as=[[\"body\"]]", "--reply", "Notify=u=[7]"});
                 sc.env["DBUS_SESSION_BUS_ADDRESS"] = held->bus->address();
                 display(sc);
             },
             [](Trace const &tr) {
                 Seen s;
                 for (nlohmann::json const &call : tr.bus)
                     if (call["member"] == "Notify") {
                         // Positions in the Notify call of the desktop notification standard: 0 is
                         // the application name, 1 the id to replace, 2 the icon, 3 the summary
                         // and 4 the body. Other calls, such as the question about capabilities,
                         // are passed over.
                         s["icon"] = call["args"][2], s["summary"] = call["args"][3], s["body"] = call["args"][4];
                         return s;
                     }
                 s["sent"] = "no";
                 return s;
             },
             [](Texts const &t) {
                 // The icon is part of the same message, so an icon name that is no UTF-8 holds
                 // back the title and the body as well.
                 if (!sendable({&t.title, &t.message, &t.icon})) return Seen{{"sent", "no"}};
                 return Seen{{"icon", gvx::notificationIcon(t.icon)}, {"summary", t.title}, {"body", t.message}};
             }};
    t.busRecord = [held] { return held->bus->recordPath(); };
    return t;
}

std::vector<Target> notifyTargets() {
    std::vector<Target> out;
    out.push_back({"notify-send over a remote shell", Dialog::Notify,
                   [](StandIns &s, testkit::Scenario &sc) {
                       s.add("dunstify", {Reply{"name:dunst\n", 0, "", "-s"}}).add("notify-send");
                       display(sc);
                       // Together with dunstify's answer about its server this leads to the remote
                       // shell row, where notify-send gets the title and the message as two
                       // arguments.
                       sc.env["SSH_TTY"] = "/dev/pts/4";
                   },
                   [](Trace const &t) {
                       Seen s;
                       auto a = lastCall(t, "notify-send");
                       if (!a) return s;
                       std::vector<std::string> texts;
                       // A leading "--" is skipped when two texts follow it, and asPositional then
                       // accepts texts that start with "-". With any other number of texts no key
                       // is set, so a text split in two by the shell fails the case.
                       for (std::size_t i = a->size() == 3 && (*a)[0] == "--" ? 1 : 0; i < a->size(); ++i)
                           texts.push_back(asPositional(*a, i));
                       if (texts.size() == 2) s["title"] = texts[0], s["message"] = texts[1];
                       return s;
                   },
                   [](Texts const &t) { return Seen{{"title", t.title}, {"message", t.message}}; }});
    out.push_back({"osascript", Dialog::Notify, osascript,
                   appleSeen,
                   [](Texts const &t) { return Seen{{"shell-free code", "yes"}, {"lit0", t.message + " "}, {"lit1", t.title}}; }});
    out.push_back({"kdialog", Dialog::Notify, standIn("kdialog"),
                   [](Trace const &t) {
                       Seen s;
                       if (auto a = lastCall(t, "kdialog"))
                           put(s, "icon", after(*a, "--icon")), put(s, "title", after(*a, "--title")),
                               put(s, "message", after(*a, "--passivepopup"));
                       return s;
                   },
                   [](Texts const &t) { return Seen{{"icon", qtShown(t.icon)}, {"title", qtShown(t.title)}, {"message", t.message + " "}}; }});
    out.push_back({"yad", Dialog::Notify, standIn("yad"),
                   [](Trace const &t) {
                       Seen s;
                       if (auto a = lastCall(t, "yad")) put(s, "icon", prefixed(*a, "--image=")), put(s, "text", prefixed(*a, "--text="));
                       return s;
                   },
                   [](Texts const &t) { return Seen{{"icon", t.icon}, {"text", t.title + "\n" + t.message + " "}}; }});
    out.push_back({"zenity", Dialog::Notify, standIn("zenity", {kZenityVersion, Reply{}}),
                   [](Trace const &t) {
                       Seen s;
                       // Uses gtkValue where the dialogs use prefixed, as the icon and the text
                       // may come as separate arguments, in which GTK would look for its own
                       // options.
                       if (auto a = lastCall(t, "zenity")) put(s, "icon", gtkValue(*a, "--window-icon")), put(s, "text", gtkValue(*a, "--text"));
                       return s;
                   },
                   [](Texts const &t) { return Seen{{"icon", t.icon}, {"text", t.title + "\n" + t.message + " "}}; }});
    auto rec = [](Trace const &t) {
        Seen s;
        if (auto r = record(t))
            for (char const *k : {"icon", "summary", "body"})
                if (r->count(k)) s[k] = r->at(k);
        return s;
    };
    auto recWant = [](Texts const &t) { return Seen{{"icon", t.icon}, {"summary", t.title}, {"body", t.message}}; };
    out.push_back({"perl dbus", Dialog::Notify, [](StandIns &s, testkit::Scenario &sc) { perl(s), display(sc); }, rec, recWant});
    Target py{"python dbus", Dialog::Notify, [](StandIns &s, testkit::Scenario &sc) { python3(s), display(sc); }, rec, recWant};
    out.push_back(py);
    out.push_back(notifySendTarget(Dialog::Notify));
    out.push_back(inProcessNotifyTarget());
    // Replaces the "warning" of the plain texts for all notification targets. It is also the icon
    // guarded puts in place of a refused one.
    for (Target &t : out) t.base.icon = "info";
    return out;
}

char const *dialogName(Dialog d) {
    switch (d) {
    case Dialog::Message: return "message";
    case Dialog::Input: return "input";
    case Dialog::Save: return "save";
    case Dialog::Open: return "open";
    case Dialog::Folder: return "folder";
    case Dialog::Color: return "colour";
    case Dialog::Notify: return "notify";
    }
    // Reached only by a value outside the enumeration, since each listed one returns above.
    return "";
}

// Called for the number of tests, for each test's name and again in each test, and an index must
// mean the same target each time. The lists therefore depend on nothing that changes, and building
// them starts no program or bus.
std::vector<Target> allTargets() {
    std::vector<Target> all;
    for (auto const &list : {messageTargets(), inputTargets(), fileTargets(Dialog::Save), fileTargets(Dialog::Open),
                             fileTargets(Dialog::Folder), colorTargets(), notifyTargets()})
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

// Hostile texts hold control characters and bytes that would garble the report or the terminal
// showing it. Bytes outside 32 to 126 are written as \x and two digits, and after 160 bytes "..."
// stands for the rest.
std::string printable(std::string const &text) {
    std::string out;
    for (unsigned char c : text.substr(0, 160)) {
        if (c >= 32 && c < 127) out += static_cast<char>(c);
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out + (text.size() > 160 ? "..." : "");
}

// Each target twice: with the quote guard on, and with gulvex_exactTexts
// (turned on through its environment variable).
class HostileMatrix : public ::testing::TestWithParam<std::tuple<std::size_t, bool>> {};

TEST_P(HostileMatrix, NothingRunsAndTheProgramReceivesTheText) {
    // A copy taken from a freshly built list. It keeps the private bus of its setup alive until
    // the test ends.
    Target const target = allTargets()[std::get<0>(GetParam())];
    bool const exact = std::get<1>(GetParam());
    StandIns s;
    testkit::Scenario sc;
    std::string const cwd = s.file("cwd");
    ::mkdir(cwd.c_str(), 0755);
    // The payloads in the corpus try to create this file. It lies in the working directory, so a
    // payload that writes a relative name into the same folder is also found, by the listing of
    // the directory after the run.
    std::string const canary = cwd + "/CANARY";
    std::string const log = s.file("fake.log");
    // The variables that choose a backend are set or removed here, so the machine's own desktop
    // has no say in which program is tried. The target's setup comes later and may override
    // entries, as it does with the display and the bus address.
    sc.env = {{"PATH", s.path()},
              {"HOME", s.root()},
              {"SSH_TTY", std::nullopt},
              {"XDG_SESSION_DESKTOP", std::nullopt},
              {"GVX_TEST_SYSNAME", std::nullopt},
              // No session bus: the programs' rows, not a desktop's own
              // notification service.
              {"DBUS_SESSION_BUS_ADDRESS", ""},
              {"SNAP", std::nullopt},
              {"PYTHONPATH", testkit::fakePythonPath()},
              {"PERL5LIB", testkit::fakePerlPath()},
              {"FAKE_TK_LOG", log},
              {"FAKE_TK_ANSWER", std::nullopt},
              {"FAKE_TK_BROKEN", std::nullopt},
              {"GULVEX_EXACT_TEXTS", exact ? std::optional<std::string>("1") : std::nullopt}};
    // The limit is for all cases of a target together, each of which may start several shells and
    // interpreters.
    sc.timeoutSeconds = 240;
    target.setup(s, sc);
    std::string const busRecord = target.busRecord ? target.busRecord() : "";

    // The case numbers used in the logs are positions in this filtered list. The scenario and the
    // comparison below both index it, so it must not change in between.
    std::vector<Case> cases;
    for (Case const &c : casesFor(target.dialog, canary, target.base)) {
        bool skip = false;
        for (std::string const &f : target.skipFields) skip = skip || c.field == f;
        if (!skip) cases.push_back(c);
    }

    // Runs inside the scenario process, so it reports through its returned text, which the test
    // compares with "ok". The working directory, the redirected output and the library's switches
    // set here do not reach the test itself.
    auto body = [&] {
        if (::chdir(cwd.c_str()) != 0) return std::string("chdir");
        if (target.noStdout) {
            int const null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
        }
        gulvex_allowCursesDialogs = target.curses;
        if (target.warningShown) gvx::consoleWarningShown = 1;
        std::string report;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            // The marks go into each log before the call, and the test later cuts the logs at
            // them. Written after the call, they would give every record to the wrong case.
            s.markCase(i);
            testkit::markCase(log, i);
            // The stream is a temporary that is closed at the end of the statement, so the mark is
            // in the file before the service can append its records for this call.
            if (!busRecord.empty()) std::ofstream(busRecord, std::ios::app) << "{\"_case\": " << i << "}\n";
            call(target.dialog, cases[i].texts);
            // yad's notification runs in the background: its record may
            // come after the call has returned, seconds later on a loaded
            // machine (a late record would be read as the next case's).
            if (target.dialog == Dialog::Notify && target.name == "yad")
                for (int wait = 0; wait < 3000; ++wait) {
                    bool recorded = false;
                    auto const sofar = s.calls();
                    // Walks back from the newest entry to the mark of this case, so an earlier
                    // case's notification does not count. 3000 rounds of 10 ms give it up to 30
                    // seconds; after that the case goes on and is reported as not received.
                    for (auto c = sofar.rbegin(); c != sofar.rend() && c->program != "__case"; ++c)
                        recorded = recorded || (c->program == "yad" && c->complete && !c->args.empty() &&
                                                c->args[0] == "--notification");
                    if (recorded) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            // Checked after each call so that the report can name the text that ran. The file is
            // then removed, otherwise every later case would be blamed too.
            if (testkit::fileExists(canary)) {
                report += "CANARY after " + cases[i].what + "\n";
                ::unlink(canary.c_str());
            }
        }
        return report.empty() ? std::string("ok") : report;
    };
    auto const outcome = target.onTerminal ? testkit::runOnTerminal(sc, body, [](testkit::Terminal &) {})
                                           : testkit::runScenario(sc, body);
    ASSERT_FALSE(outcome.timedOut) << target.name;
    EXPECT_EQ(outcome.value, "ok") << outcome.output.substr(0, 2000);
    // Nothing at all may be left in the working directory, which also catches a payload that
    // created a file under another name than the canary's.
    EXPECT_EQ(testkit::directoryEntries(cwd), std::vector<std::string>{});

    auto const calls = s.callsByCase(cases.size());
    auto const records = testkit::fakeRecordsByCase(log, cases.size());
    std::vector<std::vector<nlohmann::json>> bus(cases.size());
    if (!busRecord.empty()) {
        std::ifstream in(busRecord);
        // An index no case has, so calls that the service gets before the first mark are dropped.
        // From then on each mark names the case that the following lines belong to.
        std::size_t current = cases.size();  // calls before the first mark belong to no case
        for (std::string line; std::getline(in, line);) {
            nlohmann::json const call = nlohmann::json::parse(line);
            if (call.contains("_case")) current = call["_case"].get<std::size_t>();
            else if (current < cases.size()) bus[current].push_back(call);
        }
    }
    // Stops a backend that fails throughout from flooding the report. The limit is tested between
    // cases, so the last one may still add a failure for each of its keys.
    int failures = 0;
    for (std::size_t i = 0; i < cases.size() && failures < 20; ++i) {
        Texts want = guarded(target.dialog, cases[i].texts, exact);
        // Filled in after guarded, from the folder and the HOME the scenario really ran with, for
        // expectations about relative and empty paths.
        want.cwd = cwd;
        want.home = s.root();
        Seen const seen = target.seen(Trace{calls[i], records[i], bus[i]});
        // Each wanted key must be present and equal. The allowance for inserted line breaks is for
        // "message" alone, so a title or a path that was changed in this way still fails.
        for (auto const &[key, value] : target.want(want)) {
            auto const got = seen.find(key);
            std::string const gotText = got == seen.end() ? std::string("<not received>") : got->second;
            // A long message may reach a program that cannot wrap it
            // broken into lines.
            if (gotText != value && !(key == "message" && testkit::brokenIntoLines(gotText, value))) {
                ++failures;
                ADD_FAILURE() << target.name << ", case " << i << ": " << printable(cases[i].what) << "\n  " << key
                              << " wanted [" << printable(value) << "]\n  got    [" << printable(gotText) << "]";
            }
        }
    }
}

// Pairs each target's index with false and true for the exact mode, so 10 targets would make 20
// tests. Adding a target shifts the indexes after it, which does no harm, since a test's name
// comes from the target and not from its number.
INSTANTIATE_TEST_SUITE_P(EveryDialogAndBackend, HostileMatrix,
                         ::testing::Combine(::testing::Range<std::size_t>(0, allTargets().size()), ::testing::Bool()),
                         [](::testing::TestParamInfo<std::tuple<std::size_t, bool>> const &info) {
                             Target const t = allTargets()[std::get<0>(info.param)];
                             // The framework accepts only letters, digits and "_" in a name and
                             // wants each one to be unique. "python3 tkinter" of the message box
                             // becomes "message_python3_tkinter", with "_exact" added for its
                             // second run, so two targets of one dialog must not share a name.
                             std::string name = std::string(dialogName(t.dialog)) + "_" + t.name +
                                                (std::get<1>(info.param) ? "_exact" : "");
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
