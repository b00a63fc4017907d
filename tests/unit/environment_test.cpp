// What the library must not take from the environment it runs in: code from
// the caller's working directory, a reading of its escaping that the
// locale's character set changes, and a lost answer from the caller's own
// signal handlers.
#include "core/call.hpp"
#include "core/interpreters.hpp"
#include "core/quoting.hpp"
#include "gulvex.h"
#include "standin_env.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <csignal>
#include <sys/stat.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

using testkit::Reply;
using testkit::StandIns;

namespace {

// A working directory holding a module under every name the library's
// python and perl scripts import; each one, if ever loaded, appends its name
// to `log`.
void plantModules(std::string const &dir, std::string const &log) {
    for (char const *module : {"tkinter", "Tkinter", "tkFileDialog", "tkMessageBox", "tkSimpleDialog",
                               "tkColorChooser", "dbus", "os", "sitecustomize", "usercustomize"}) {
        testkit::writeFile(dir + "/" + module + ".py",
                           std::string("open('") + log + "','a').write('" + module + " ')\n");
    }
    ::mkdir((dir + "/Net").c_str(), 0755);
    testkit::writeFile(dir + "/Net/DBus.pm", "open(my $f,'>>','" + log + "');print $f 'Net::DBus ';1;\n");
    testkit::writeFile(dir + "/strict.pm", "open(my $f,'>>','" + log + "');print $f 'strict ';sub import{}1;\n");
}

}  // namespace

// The probes (query mode) and every dialog that can run on python or perl,
// started from a planted working directory, with module search variables
// that name it: "." stands for a perl that searches the working directory
// (an old perl's "." or PERL_USE_UNSAFE_INC); an empty PYTHONPATH entry is
// what PYTHONPATH="$PYTHONPATH:/opt/lib" leaves when it was unset, and
// python imports sitecustomize from there while it starts, before any line
// of the script; perl loads the PERL5OPT modules before any BEGIN.  The
// display does not exist, so each real interpreter fails right after its
// imports.
TEST(HostileWorkingDirectory, InterpretersLoadNothingFromIt) {
    std::string const python = standin_env::systemPython3();
    if (python.empty()) GTEST_SKIP() << "no python3 of the system";
    using Env = std::map<std::string, std::optional<std::string>>;
    struct Case {
        char const *what;
        Env env;
    };
    Case const cases[] = {
        {"perl searches the working directory", {{"PERL5LIB", "."}}},
        {"an empty PYTHONPATH entry first", {{"PYTHONPATH", ":/nonexistent"}, {"PERL5LIB", "."}}},
        {"an empty PYTHONPATH entry last", {{"PYTHONPATH", "/nonexistent:"}}},
        {"relative entries and a PERL5OPT module",
         {{"PYTHONPATH", "."}, {"PERL5LIB", "lib:."}, {"PERL5OPT", "-Mstrict"}}},
        {"PERLLIB without PERL5LIB", {{"PERLLIB", "."}, {"PERL5OPT", "-Mstrict"}, {"PYTHONPATH", "./"}}},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        StandIns s;
        standin_env::linkReal(s, "python3", python);
        s.real("perl");
        std::string const cwd = standin_env::canaryDir(s);
        std::string const log = s.file("loaded");
        plantModules(cwd, log);

        testkit::Scenario sc = standin_env::desktop(s);
        sc.env["DISPLAY"] = ":97531";
        sc.env["PERLLIB"] = std::nullopt;
        for (auto const &[name, value] : c.env) sc.env[name] = value;
        sc.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + s.file("no-bus");
        auto const o = testkit::runScenario(sc, [&] {
            if (::chdir(cwd.c_str()) != 0) return std::string("no chdir");
            gulvex_messageBox("gulvex_query", "", "ok", "info", 1);
            std::string const words = gulvex_response;
            gulvex_notifyPopup("gulvex_query", "", "info");
            gulvex_messageBox("T", "M", "yesno", "info", 1);
            gulvex_inputBox("T", "M", "D");
            gulvex_saveFileDialog("T", "f.txt", 0, nullptr, nullptr);
            gulvex_openFileDialog("T", "", 0, nullptr, nullptr, 1);
            gulvex_selectFolderDialog("T", "");
            unsigned char rgb[3] = {0, 0, 0};
            gulvex_colorChooser("T", "#102030", rgb, rgb);
            gulvex_notifyPopup("T", "M", "info");
            return words;
        });
        EXPECT_EQ(o.value, "python3-tkinter");
        EXPECT_EQ(testkit::readFile(log), "");
    }
}

// Only the relative and empty entries go; the caller's absolute folders
// stay, in their order, for the interpreters and for everything else.
TEST(HostileWorkingDirectory, SearchPathsKeepTheirAbsoluteEntries) {
    struct Case {
        char const *value;
        std::optional<std::string> kept;
    };
    Case const cases[] = {
        {"/opt/a:/opt/b", std::nullopt}, {"/opt/a", std::nullopt},  {":/opt/a", "/opt/a"},
        {"/opt/a:", "/opt/a"},           {"/opt/a::/opt/b", "/opt/a:/opt/b"}, {".", ""},
        {"", ""},                        {"lib:/x y/'q':./z", "/x y/'q'"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(gvx::absoluteEntriesOnly(c.value), c.kept);
    }
    EXPECT_EQ(gvx::absoluteEntriesOnly(nullptr), std::nullopt);

    // What a shell and a directly started program then see.
    testkit::Scenario sc;
    sc.env = {{"PYTHONPATH", ":/x y/'q'"}, {"PERL5LIB", "lib"}, {"PERLLIB", "/p:/q"}};
    auto const o = testkit::runScenario(sc, [] {
        std::string const statements = gvx::searchPathStatements();
        std::string const line = statements + "printf '%s|' \"${PYTHONPATH-unset}\" \"${PERL5LIB-unset}\" \"$PERLLIB\"";
        std::FILE *shell = ::popen(line.c_str(), "r");
        char seen[256] = "";
        if (!shell || !std::fgets(seen, sizeof seen, shell)) return std::string("no output");
        ::pclose(shell);
        std::vector<std::string> kept;
        for (std::string const &entry : gvx::searchPathEnvironment().value_or(std::vector<std::string>{}))
            if (entry.rfind("PYTHONPATH=", 0) == 0 || entry.rfind("PERL", 0) == 0) kept.push_back(entry);
        std::sort(kept.begin(), kept.end());
        std::string environment;
        for (std::string const &entry : kept) environment += entry + "|";
        return std::string(seen) + " " + environment;
    });
    EXPECT_EQ(o.value, "/x y/'q'|unset|/p:/q| PERLLIB=/p:/q|PYTHONPATH=/x y/'q'|");
}

namespace {

// The locales whose characters may end in an ASCII punctuation byte, built
// with localedef into a folder of the test's own (LOCPATH), or "" when that
// cannot be done.
struct OddLocale {
    char const *name, *source, *charset;
};
constexpr OddLocale kOddLocales[] = {
    {"zh_CN.GBK", "zh_CN", "GBK"},          {"zh_CN.GB18030", "zh_CN", "GB18030"},
    {"zh_TW.BIG5", "zh_TW", "BIG5"},        {"zh_HK.BIG5-HKSCS", "zh_HK", "BIG5-HKSCS"},
    {"ja_JP.SJIS", "ja_JP", "SHIFT_JIS"},
};

// Built once for all the test processes of a run: into a new folder that
// then takes the shared name, unless another process got there first.
std::string const &oddLocales() {
    static std::string const dir = [] {
        std::string const shared = "/tmp/gvx-test-locales-" + std::to_string(::geteuid());
        auto complete = [](std::string const &d) {
            for (OddLocale const &l : kOddLocales)
                if (!testkit::fileExists(d + "/" + l.name + "/LC_CTYPE")) return false;
            return true;
        };
        if (complete(shared)) return shared;
        char pattern[] = "/tmp/gvx-locales-XXXXXX";
        if (!::mkdtemp(pattern)) return std::string();
        std::string const d = pattern;
        for (OddLocale const &l : kOddLocales) {
            std::string const command = std::string("localedef -i ") + l.source + " -f " + l.charset + " " + d + "/" +
                                        l.name + " >/dev/null 2>&1";
            (void)std::system(command.c_str());  // warnings give a non-zero status
        }
        if (!complete(d)) return std::string();
        if (::rename(d.c_str(), shared.c_str()) == 0) return shared;
        if (!complete(shared)) return d;
        (void)std::system(("rm -rf " + d).c_str());
        return shared;
    }();
    return dir;
}

// Texts whose bytes, read in one of those character sets, put a character's
// first byte right before a byte the escaping marks: UTF-8 characters (中
// ends in 0xad, ｱ in 0xb1, é in 0xa9) and the sets' own characters whose
// second byte is a backslash (GBK and BIG5 0x81 0x5c, Shift_JIS 0x95 0x5c).
std::vector<std::string> const kLeadByteTexts = {
    "\xe4\xb8\xad\\x", "\xe4\xb8\xad$1 $$ $? $#", "\xef\xbd\xb1\\\\n", "\xc3\xa9$0",
    "\x81\\x",         "\x95\\$1",               "a\xe4\xb8\xad\\",  "\xe4\xb8\xad\\\xe4\xb8\xad$*",
};

std::string hex(std::string const &bytes) {
    std::string out;
    char b[4];
    for (unsigned char c : bytes) std::snprintf(b, sizeof b, "%02x ", c), out += b;
    return out;
}

}  // namespace

// The escaping of double-quoted shell texts, read by bash and dash under
// every such locale: the program receives the caller's bytes.
TEST(OddLocales, ShellsReadTheEscapedTextAsTheCallersBytes) {
    std::string const locales = oddLocales();
    ASSERT_FALSE(locales.empty()) << "localedef could not build the locales (package locales)";
    StandIns s;
    // One script writes each text into a file of its own.
    std::string script;
    for (std::size_t i = 0; i < kLeadByteTexts.size(); ++i)
        script += "printf %s \"" + gvx::shellDq(kLeadByteTexts[i]) + "\" > '" + s.file("out" + std::to_string(i)) + "'\n";
    testkit::writeFile(s.file("script"), script);
    for (OddLocale const &l : kOddLocales)
        for (char const *shell : {"bash", "dash"}) {
            std::string const run = "LOCPATH=" + locales + " LC_ALL=" + l.name + " " + shell + " " + s.file("script");
            ASSERT_EQ(std::system(run.c_str()), 0);
            for (std::size_t i = 0; i < kLeadByteTexts.size(); ++i)
                EXPECT_EQ(hex(testkit::readFile(s.file("out" + std::to_string(i)))), hex(kLeadByteTexts[i]))
                    << shell << " " << l.name;
        }
}

// The python 3 scripts under every such locale: python reads its script
// in the locale's character set unless told otherwise, and the fake dbus
// module records what the notification would have shown.
TEST(OddLocales, PythonReceivesTheCallersText) {
    std::string const locales = oddLocales();
    ASSERT_FALSE(locales.empty()) << "localedef could not build the locales (package locales)";
    std::string const python = standin_env::systemPython3();
    ASSERT_FALSE(python.empty());
    for (OddLocale const &l : kOddLocales) {
        SCOPED_TRACE(l.name);
        StandIns s;
        standin_env::linkReal(s, "python3", python);
        testkit::Scenario sc = standin_env::desktop(s);
        sc.env["PYTHONPATH"] = testkit::fakePythonPath();
        sc.env["FAKE_TK_LOG"] = s.file("record");
        sc.env["LOCPATH"] = locales;
        sc.env["LC_ALL"] = l.name;
        auto const o = testkit::runScenario(sc, [&] {
            for (std::string const &text : kLeadByteTexts)
                if (!gvx_quoteDetected(text.c_str())) gulvex_notifyPopup("T", text.c_str(), "info");
            return std::string(gulvex_response);
        });
        std::vector<std::string> expected;
        for (std::string const &text : kLeadByteTexts)
            if (!gvx_quoteDetected(text.c_str())) expected.insert(expected.end(), {"Notify", "T", hex(text)});
        std::vector<std::string> got = standin_env::recordedTexts(s.file("record"), {"summary", "body"});
        for (std::size_t i = 2; i < got.size(); i += 3) got[i] = hex(got[i]);
        EXPECT_EQ(got, expected);
    }
}

namespace {

// A call through the real dialog on a terminal of its own, and the key the
// user presses once `shown` is on the screen.
struct RealDialogCase {
    char const *what;  // the text, shown on the screen (the case's name)
    std::function<std::string()> call;
    std::string key;       // the user's answer
    std::string expected;  // the call's result
};

void expectRealDialogAnswers(std::vector<RealDialogCase> const &cases, char const *shownText,
                             std::map<std::string, std::optional<std::string>> const &callerEnvironment) {
    for (RealDialogCase const &c : cases) {
        SCOPED_TRACE(c.what);
        StandIns s;
        s.real("dialog");
        testkit::Scenario sc{{{"PATH", s.path()}, {"DISPLAY", std::nullopt}, {"ESCDELAY", "50"}, {"TERM", "xterm"}}};
        for (auto const &[name, value] : callerEnvironment) sc.env[name] = value;
        bool shown = false;
        auto const o = testkit::runOnTerminal(
            sc,
            [&] {
                gulvex_allowCursesDialogs = 1;
                gvx::consoleWarningShown = 1;
                return c.call();
            },
            [&](testkit::Terminal &t) {
                shown = t.waitFor(shownText ? shownText : c.what);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                t.type(c.key);
            });
        EXPECT_TRUE(shown);
        EXPECT_EQ(o.value, c.expected);
    }
}

}  // namespace

// The real dialog on a terminal: a caller text spelt like one of the
// options dialog looks for in every argument (--help, --version, --stdout,
// --keep-tite, --input-fd, --output-fd ...) is shown, and the box answers
// only what the user chose (here No, with its hot key, or the entry as it
// stands), never the 0 status of a help or version text read as Yes, nor
// the error of an option without its value.
TEST(OptionTexts, DialogShowsItsOwnWordsAsText) {
    std::vector<RealDialogCase> const cases = {
        {"--help", [] { return std::to_string(gulvex_messageBox("--help", "M", "yesno", "info", 1)); }, "n", "0"},
        {"--version", [] { return std::to_string(gulvex_messageBox("T", "--version", "yesno", "info", 1)); }, "n", "0"},
        {"--help", [] { return testkit::orNull(gulvex_inputBox("T", "M", "--help")); }, "\x1b", "(null)"},
        {"--version", [] { return testkit::orNull(gulvex_inputBox("--version", "M", "x")); }, "\x1b", "(null)"},
        {"--stdout", [] { return std::to_string(gulvex_messageBox("--stdout", "M", "yesno", "info", 1)); }, "n", "0"},
        {"--keep-tite", [] { return std::to_string(gulvex_messageBox("T", "--keep-tite", "yesno", "info", 1)); }, "n",
         "0"},
        {"--output-fd", [] { return std::to_string(gulvex_messageBox("T", "--output-fd", "ok", "info", 1)); }, "\r",
         "1"},
        {"--input-fd", [] { return testkit::orNull(gulvex_inputBox("T", "M", "--input-fd")); }, "\r", " --input-fd"},
        {"--stderr", [] { return testkit::orNull(gulvex_inputBox("--stderr", "M", "x")); }, "\r", "x"},
    };
    expectRealDialogAnswers(cases, nullptr, {});
}

// The real dialog on a terminal, in a caller whose environment sets the
// exit codes of No, Escape and Cancel to Yes's (DIALOG_CANCEL=0,
// DIALOG_ESC=0) and adds options to every box: No (its hot key) and Escape
// still answer No, and an entry cancelled with Escape answers nothing.
TEST(DialogEnvironment, RealDialogNoAndEscapeStayNo) {
    std::vector<RealDialogCase> const cases = {
        {"No key", [] { return std::to_string(gulvex_messageBox("T", "Go on?", "yesno", "info", 1)); }, "n", "0"},
        {"Escape", [] { return std::to_string(gulvex_messageBox("T", "Go on?", "yesno", "info", 1)); }, "\x1b", "0"},
        {"Escape in an entry", [] { return testkit::orNull(gulvex_inputBox("T", "Go on?", "x")); }, "\x1b", "(null)"},
    };
    expectRealDialogAnswers(cases, "Go on?",
                            {{"DIALOG_CANCEL", "0"}, {"DIALOG_ESC", "0"}, {"DIALOG_ERROR", "0"},
                             {"DIALOGOPTS", "--help-button"}, {"DIALOG_HELP", "0"}});
}

namespace {

// A timer signal every 2 ms with a handler installed without SA_RESTART, as
// a caller's own timer may be: each one interrupts the read the library is
// waiting in.
void interruptEvery2ms() {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    ::sigaction(SIGALRM, &action, nullptr);
    itimerval const every{{0, 2000}, {0, 2000}};
    ::setitimer(ITIMER_REAL, &every, nullptr);
}

}  // namespace

// Answers that come while the caller's timer keeps interrupting the reads:
// a dialog program's line, a whole multiple selection, and what is typed
// at the console prompts.
TEST(CallerSignals, AnInterruptedReadLosesNoAnswer) {
    StandIns s;
    testkit::writeFile(s.file("one"), "");
    testkit::writeFile(s.file("two"), "");
    std::string const late = "sleep 0.3";  // each answer comes after many timer signals
    s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version"}, Reply{"typed\n", 0, "", "--entry", late},
                     Reply{"", 0, "", "--question", late},
                     Reply{s.file("one") + "\n" + s.file("two") + "\n", 0, "", "--file-selection", late}});
    auto const shown = testkit::runScenario({{{"PATH", s.path()}, {"DISPLAY", ":1"}}}, [] {
        interruptEvery2ms();
        std::string r = testkit::orNull(gulvex_inputBox("T", "M", "D"));
        r += "|" + std::to_string(gulvex_messageBox("T", "M", "yesno", "question", 1));
        return r + "|" + testkit::orNull(gulvex_openFileDialog("T", "", 0, nullptr, nullptr, 1));
    });
    EXPECT_EQ(shown.value, "typed|1|" + s.file("one") + "|" + s.file("two")) << shown.describe();

    StandIns bare;
    auto const typed = testkit::runOnTerminal(
        {{{"PATH", bare.path()}, {"DISPLAY", std::nullopt}}},
        [] {
            gvx::consoleWarningShown = 1;
            interruptEvery2ms();
            std::string r = testkit::orNull(gulvex_inputBox("T", "M", "D"));
            return r + "|" + std::to_string(gulvex_messageBox("T", "M", "okcancel", "info", 1));
        },
        [](testkit::Terminal &t) {
            ASSERT_TRUE(t.waitFor("(esc+enter to cancel): "));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            t.type("word\n");
            ASSERT_TRUE(t.waitFor("[O]kay/[C]ancel: "));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            t.type("o");
        });
    EXPECT_EQ(typed.value, "word|1") << typed.describe();
}
