// Hostile titles, default paths, patterns and descriptions through every
// backend of the three file dialogs, run by the real shells (and a real
// python with a recording tkinter): nothing runs that the caller did not
// mean, and each program receives the caller's text or its replacement.
#include "support/oracle.hpp"
#include "core/call.hpp"
#include "core/quoting.hpp"
#include "file/paths.hpp"
#include "gulvex.h"
#include "unit/file_helpers.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using filetest::dialogCalls;
using testkit::Reply;
using testkit::StandIns;

namespace {

enum class Field { Title, Path, Pattern, Description };
enum class Dialog { Save, Open, Folder };

std::vector<std::string> hostileTexts(std::string const &canary, bool validUtf8Only) {
    std::vector<std::string> texts = {
        "a\"b'c`d",
        "dir\\",
        "two\\\\",
        "$(touch " + canary + ")",
        "${a:=$}${b:=${a}(touch " + canary + ")}${b@P}",
        "`touch " + canary + "`",
        "line one\nline two\n\tthree",
        "-x --help",
        "--title=evil",
        "back\\slash \\n $5 $$1 $- $* $@ end$",
        "${HOME}",
        "*.{png,jpg} [ab]? ~root !x %s &amp; <b> | bar",
        "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac",
    };
    if (!validUtf8Only) texts.push_back("raw \xff\xfe bytes \x80");
    return texts;
}

// What the program should read for a field holding `text`: the text itself
// or the quote guard's replacement.
std::string expected(Field field, std::string const &text) {
    if (!testkit::mustBeRefused(text)) return text;
    switch (field) {
    case Field::Title: return gvx::kInvalidTitle;
    case Field::Path: return gvx::kInvalidDefaultPath;
    case Field::Pattern: return gvx::kInvalidFilterPattern;  // shown as the title
    case Field::Description: return gvx::kInvalidFilterDescription;
    }
    return text;
}

struct Case {
    Dialog dialog;
    Field field;
    std::string text;
};

// Which fields a backend shows at all.
std::vector<Case> casesFor(std::vector<std::string> const &texts, bool patterns, bool descriptions) {
    std::vector<Case> cases;
    for (std::string const &text : texts)
        for (Dialog dialog : {Dialog::Save, Dialog::Open, Dialog::Folder})
            for (Field field : {Field::Title, Field::Path, Field::Pattern, Field::Description}) {
                bool const filterField = field == Field::Pattern || field == Field::Description;
                if (filterField && (dialog == Dialog::Folder || !patterns)) continue;
                if (field == Field::Description && !descriptions) continue;
                cases.push_back({dialog, field, text});
            }
    return cases;
}

// Shows every case, in order, with the other texts plain.
std::string runCases(std::vector<Case> const &cases, bool curses) {
    gulvex_allowCursesDialogs = curses;
    for (Case const &c : cases) {
        char const *text = c.text.c_str();
        char const *title = c.field == Field::Title ? text : "T";
        char const *path = c.field == Field::Path ? text : nullptr;
        char const *pattern[] = {c.field == Field::Pattern ? text : "*.txt"};
        char const *description = c.field == Field::Description ? text : "D";
        switch (c.dialog) {
        case Dialog::Save: gulvex_saveFileDialog(title, path, 1, pattern, description); break;
        case Dialog::Open: gulvex_openFileDialog(title, path, 1, pattern, description, 1); break;
        case Dialog::Folder: gulvex_selectFolderDialog(title, path); break;
        }
    }
    return "";
}

std::string joined(testkit::Call const &call) {
    std::string out;
    for (std::string const &a : call.args) out += a + '\x01';
    return out;
}

// Runs every case through `program` and checks each recorded call holds the
// expected text, as `encode` writes it in that program's language.
void checkBackend(std::string const &name, StandIns &s, std::string const &program, testkit::Scenario env,
                  std::vector<Case> const &cases, std::function<std::string(Case const &, std::string)> encode,
                  bool curses = false, bool onTerminal = false) {
    std::string const canary = s.file("CANARY");
    auto body = [&] { return runCases(cases, curses); };
    auto out = onTerminal ? testkit::runOnTerminal(env, body, [](testkit::Terminal &) {})
                          : testkit::runScenario(env, body);
    EXPECT_FALSE(out.timedOut) << name;
    EXPECT_FALSE(testkit::fileExists(canary)) << name << ": a caller text ran a command";
    auto calls = dialogCalls(s, program);
    ASSERT_EQ(calls.size(), cases.size()) << name;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string const want = encode(cases[i], expected(cases[i].field, cases[i].text));
        EXPECT_NE(joined(calls[i]).find(want), std::string::npos)
            << name << " case " << i << " field " << int(cases[i].field) << " text [" << cases[i].text
            << "] wanted [" << want << "] in [" << joined(calls[i]) << "]";
    }
}

std::string asIs(Case const &, std::string text) { return text; }

// The part of a default path that is sure to show: save and open split it
// into a directory and a last name (the open dialogs of AppleScript and,
// with multiple selection as here, python show only the directory); the
// folder dialog takes it whole.
std::string shownPathPart(Case const &c, std::string const &path) {
    if (c.dialog == Dialog::Folder) return path;
    if (c.dialog == Dialog::Open) return gvx::directoryOfPath(path);
    std::string const name = gvx::lastNameOfPath(path);
    return name.empty() ? gvx::directoryOfPath(path) : name;
}

}  // namespace

TEST(FileInjection, DesktopProgramsReceiveTheCallersText) {
    for (std::string program : {"kdialog", "zenity", "matedialog", "qarma", "yad"}) {
        StandIns s;
        s.add(program).real("bash");
        auto cases = casesFor(hostileTexts(s.file("CANARY"), false), true, true);
        checkBackend(program, s, program, filetest::graphic(s), cases, asIs);
    }
}

TEST(FileInjection, CursesProgramsReceiveTheCallersText) {
    {
        StandIns s;
        s.add("Xdialog");
        checkBackend("Xdialog", s, "Xdialog", filetest::graphic(s),
                     casesFor(hostileTexts(s.file("CANARY"), false), false, false), asIs);
    }
    {
        StandIns s;
        s.add("dialog");
        auto env = filetest::graphic(s);
        env.env["DISPLAY"] = std::nullopt;
        checkBackend("dialog here", s, "dialog", env, casesFor(hostileTexts(s.file("CANARY"), false), false, false),
                     asIs, true, true);
    }
    {
        // The new window's script is run by bash, as a real terminal would.
        StandIns s;
        Reply window;
        window.script = "while [ \"$1\" != -e ]; do shift; done; X=\"$4\"; export X\n"
                        "/usr/bin/script -qec 'bash -c \"$X\"' /dev/null >/dev/null 2>&1; exit 0";
        s.add("dialog").add("xterm", {window}).real("bash");
        // The window opens on the display; no graphic program is installed.
        auto env = filetest::graphic(s);
        checkBackend("dialog in a new window", s, "dialog", env,
                     casesFor(hostileTexts(s.file("CANARY"), false), false, false), asIs, true);
    }
}

TEST(FileInjection, AppleScriptAndPython2ReadTheirLiterals) {
    {
        StandIns s;
        s.add("osascript");
        auto env = filetest::graphic(s);
        env.env["GVX_TEST_SYSNAME"] = "Darwin";
        env.env["DISPLAY"] = std::nullopt;
        auto cases = casesFor(hostileTexts(s.file("CANARY"), false), true, false);
        checkBackend("osascript", s, "osascript", env, cases, [](Case const &c, std::string text) {
            if (c.field == Field::Path) text = shownPathPart(c, text);
            // Only the open dialog has a type list, which names the
            // pattern's extension.
            if (c.field == Field::Pattern && text != gvx::kInvalidFilterPattern)
                text = text.size() > 2 && c.dialog == Dialog::Open ? text.substr(2) : "";
            return gvx::appleLiteral(text);
        });
    }
    {
        StandIns s;
        s.add("python2");
        auto cases = casesFor(hostileTexts(s.file("CANARY"), false), true, true);
        checkBackend("python2", s, "python2", filetest::graphic(s), cases, [](Case const &c, std::string text) {
            if (c.field == Field::Path) text = shownPathPart(c, text);
            return gvx::pythonLiteral(text);
        });
    }
}

// A real python 3 whose tkinter is a recording fake: the keyword arguments
// the file dialog functions receive are the caller's texts, byte for byte.
TEST(FileInjection, Python3ReceivesTheCallersText) {
    StandIns s;
    ::symlink("/usr/bin/python3", (s.root() + "/bin/python3").c_str());
    std::string const fake = s.file("fake");
    ::mkdir(fake.c_str(), 0755);
    ::mkdir((fake + "/tkinter").c_str(), 0755);
    testkit::writeFile(fake + "/tkinter/__init__.py", "class Tk:\n    def withdraw(self): pass\n");
    testkit::writeFile(fake + "/tkinter/filedialog.py",
                       "import os\n"
                       "def _record(name, kw):\n"
                       "    with open(os.environ['FAKE_TK_LOG'], 'a', encoding='utf-8', errors='surrogateescape') as f:\n"
                       "        f.write(name + '\\0')\n"
                       "        for k, v in sorted(kw.items()):\n"
                       "            if k == 'filetypes':\n"
                       "                f.write('description\\0' + v[0][0] + '\\0')\n"
                       "                for p in v[0][1]: f.write('pattern\\0' + p + '\\0')\n"
                       "            else: f.write(k + '\\0' + str(v) + '\\0')\n"
                       "        f.write('END\\0')\n"
                       "    return ''\n"
                       "def asksaveasfilename(**kw): return _record('save', kw)\n"
                       "def askopenfilename(**kw): return _record('open', kw)\n"
                       "def askdirectory(**kw): return _record('folder', kw)\n");
    std::string const log = s.file("tk.log");
    auto env = filetest::graphic(s);
    env.env["PYTHONPATH"] = fake;
    env.env["FAKE_TK_LOG"] = log;
    auto cases = casesFor(hostileTexts(s.file("CANARY"), true), true, true);
    auto out = testkit::runScenario(env, [&] { return runCases(cases, false); });
    EXPECT_FALSE(testkit::fileExists(s.file("CANARY")));

    // The log: name \0 (key \0 value \0)* END \0, one record per call.
    std::vector<std::multimap<std::string, std::string>> records;
    testkit::NulFields fields(testkit::readFile(log));
    for (std::string name; fields.next(name);) {
        std::multimap<std::string, std::string> kw;
        for (std::string key, value; fields.next(key) && key != "END" && fields.next(value);) kw.emplace(key, value);
        records.push_back(kw);
    }
    ASSERT_EQ(records.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Case const &c = cases[i];
        std::string const want = expected(c.field, c.text);
        auto const &kw = records[i];
        auto value = [&](char const *key) { return kw.count(key) ? kw.find(key)->second : std::string("(none)"); };
        switch (c.field) {
        case Field::Title: EXPECT_EQ(value("title"), want) << i; break;
        case Field::Pattern:
            if (want == gvx::kInvalidFilterPattern) EXPECT_EQ(value("title"), want) << i;
            else EXPECT_EQ(value("pattern"), want) << i;
            break;
        case Field::Description: EXPECT_EQ(value("description"), want) << i; break;
        case Field::Path:
            if (c.dialog == Dialog::Folder) {
                EXPECT_EQ(value("initialdir"), want) << i;
            } else {
                std::string const dir = gvx::directoryOfPath(want), name = gvx::lastNameOfPath(want);
                EXPECT_EQ(value("initialdir"), dir.empty() ? "(none)" : dir) << i;
                // With multiple selection the open dialog starts in the directory only.
                bool const named = !name.empty() && c.dialog == Dialog::Save;
                EXPECT_EQ(value("initialfile"), named ? name : "(none)") << i;
            }
            break;
        }
    }
}
