// The morlank tool as a script uses it: the answer alone on standard
// output, exit statuses to rely on, every bad value refused with the usage
// status and one line on standard error, the no-dialog status, signals.
#include "cli/run.hpp"
#include "support/fake_portal.hpp"
#include "support/displays.hpp"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <map>
#include <ostream>
#include <thread>
#include <unistd.h>

using clitest::lines;
using clitest::Options;
using clitest::run;
using testkit::Reply;
using testkit::StandIns;

namespace {

using Args = std::vector<std::string>;

// A desktop whose only programs are the stand-ins.
Options desktop(StandIns const &s) {
    Options o;
    o.env = {{"PATH", s.path()}, {"DISPLAY", ":99"}, {"SSH_TTY", std::nullopt}, {"XDG_SESSION_DESKTOP", std::nullopt},
             {"HOME", s.root()}};
    return o;
}

// No display, no dialog program and (run() gives none) no terminal.
Options bare(StandIns const &s) {
    Options o = desktop(s);
    o.env["DISPLAY"] = std::nullopt;
    return o;
}

// Becomes the tool with these words (from a scenario's child); returns only
// when the tool cannot be started.
std::string execTool(std::vector<std::string> const &words) {
    std::vector<char *> argv{const_cast<char *>("morlank")};
    for (std::string const &w : words) argv.push_back(const_cast<char *>(w.c_str()));
    argv.push_back(nullptr);
    std::string const tool = clitest::program();
    ::execv(tool.c_str(), argv.data());
    return "no exec";
}

// zenity 3.44 answering each kind of dialog with `out` and `status`.
Reply zenityAnswer(char const *mode, std::string out, int status = 0) {
    Reply r;
    r.whenFirst = mode;
    r.out = std::move(out);
    r.status = status;
    return r;
}

}  // namespace

TEST(Cli, BadUsageGivesTheUsageStatusAndOneLine) {
    struct Case {
        Args args;
        char const *mentions;  // a word the line names
    } const cases[] = {
        {{"message", "--type", "bogus"}, "bogus"},
        {{"message", "--icon", "bogus"}, "bogus"},
        {{"message", "--default", "7"}, "7"},
        {{"message", "--default", "abc"}, "abc"},
        {{"message", "--default", "-1"}, "-1"},
        {{"message", "--default", "2", "--type", "yesno"}, "yesnocancel"},
        {{"message", "--type"}, "--type"},
        {{"message", "T", "--bogus"}, "--bogus"},
        {{"message", "T", "M", "extra"}, "extra"},
        {{"message", "--title", "A", "B"}, "title"},
        {{"input", "T", "M", "D", "extra"}, "extra"},
        {{"input", "--text", "A", "T", "M"}, "text"},
        {{"password", "T", "M", "D"}, "D"},
        {{"color", "--default", "#zzz"}, "#zzz"},
        {{"color", "--default", "ff8000"}, "ff8000"},
        {{"color", "--default", "#ff80001"}, "#ff80001"},
        {{"notify", "--icon", "question", "T", "M"}, "question"},
        {{"notify"}, "title"},
        {{"open", "--filter"}, "--filter"},
        {{"folder", "--filter", "*.png"}, "--filter"},
        {{"save", "--multiple"}, "--multiple"},
        {{"query", "extra"}, "extra"},
        {{"doctor", "extra"}, "extra"},
        {{"doctor", "--json", "x"}, "x"},
        {{"beep", "now"}, "now"},
        {{"bogus"}, "bogus"},
        {{"--bogus", "doctor"}, "--bogus"},
    };
    StandIns s;
    s.add("zenity", {{"3.44.0\n", 0, "", "--version", ""}, {"answer\n"}});
    for (Case const &c : cases) {
        std::string const shown = ::testing::PrintToString(c.args);
        clitest::Result const r = run(c.args, desktop(s));
        EXPECT_EQ(r.status, 64) << shown;
        EXPECT_EQ(r.out, "") << shown;
        ASSERT_EQ(lines(r.err).size(), 1u) << shown << ": " << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << shown << ": " << r.err;
    }
    // A refused command line shows nothing.
    EXPECT_TRUE(s.callsOf("zenity").empty());
}

// A word the tool does not know is named for what it is, in the order
// typed, with the nearest command or option when one is close.
TEST(Cli, UnknownNamesAreNamedWithTheNearest) {
    struct Case {
        Args args;
        char const *line;
    } const cases[] = {
        {{"mesage", "hi"}, "morlank: unknown command 'mesage'; did you mean 'message'?\n"},
        {{"--verbose", "colour"}, "morlank: unknown command 'colour'; did you mean 'color'?\n"},
        {{"bogus"}, "morlank: unknown command 'bogus' (see morlank --help)\n"},
        {{"message", "--titel", "x"}, "morlank: unknown option '--titel'; did you mean '--title'?\n"},
        {{"open", "--multple=1", "--title", "x"}, "morlank: unknown option '--multple'; did you mean '--multiple'?\n"},
        {{"save", "--fliter", "*.png"}, "morlank: unknown option '--fliter'; did you mean '--filter'?\n"},
        {{"--consle", "input"}, "morlank: unknown option '--consle'; did you mean '--console'?\n"},
        {{"message", "--bogus"}, "morlank: unknown option '--bogus' (see morlank message --help)\n"},
        {{"save", "--multiple"}, "morlank: unknown option '--multiple' (see morlank save --help)\n"},
        {{"message", "T", "M", "extra", "more"}, "morlank: unexpected word 'extra' (see morlank message --help)\n"},
        {{"input", "--", "-T", "-M", "-D", "-x"}, "morlank: unexpected word '-x' (see morlank input --help)\n"},
    };
    for (Case const &c : cases) {
        clitest::Result const r = run(c.args);
        EXPECT_EQ(r.status, 64) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.err, c.line) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.out, "");
    }
}

// The library runs a dialog as one shell command line, which the kernel
// refuses beyond 128 KiB: texts that could make it longer are bad usage
// before anything runs, not a dialog that looks cancelled.  Up to the bound
// every text reaches the program whole.
TEST(Cli, TextsTooLongForOneCommandLineAreBadUsage) {
    std::string const x70k(70000, 'x'), x40k(40000, 'x'), amp(20001, '&'), x30k(30000, 'x'), x20k(20001, 'x');
    Args const tooLong[] = {
        {"message", x70k, x70k},  // beyond what the kernel takes
        {"message", x40k, x40k},
        {"message", "T", amp},  // rich text (kdialog) and Pango markup make each "&" five bytes
        {"input", "--text", x30k, "--default", x30k + "x"},
        {"notify", x30k, x30k + "\n"},
        {"open", "--filter", x20k, "--filter", x20k, "--filter", x20k},
        {"save", "--path", "/" + x30k, "--filter-description", x30k},
    };
    for (Args const &args : tooLong) {
        StandIns z;
        z.add("zenity", {{"3.44.0\n", 0, "", "--version", ""}, {"answer\n"}});
        clitest::Result const r = run(args, desktop(z));
        EXPECT_EQ(r.status, 64) << args[0] << r.err.substr(0, 200);
        EXPECT_EQ(lines(r.err).size(), 1u) << args[0] << r.err.substr(0, 200);
        EXPECT_NE(r.err.find("too long"), std::string::npos) << r.err.substr(0, 200);
        EXPECT_TRUE(z.callsOf("zenity").empty()) << args[0];
    }
    // A long message goes to zenity's text view on its standard input;
    // kdialog reads rich text, where each "&" becomes five bytes.
    std::string const x60k(59999, 'x');
    std::string ampEscaped;
    for (int i = 0; i < 19999; ++i) ampEscaped += "&amp;";
    struct Fits {
        char const *program;
        Args args;
        std::string received;  // in an argument of its last call, or what it read
    } const fits[] = {
        {"zenity", {"message", "T", x60k}, x60k},
        {"kdialog", {"message", "T", std::string(19999, '&')}, ampEscaped},
    };
    for (Fits const &f : fits) {
        StandIns z;
        std::string const read = z.file("stdin");
        Reply reply{"", 0, "", "", "[ \"$1\" = --version ] && echo 3.44.0; /bin/cat > '" + read + "'"};
        z.add(f.program, {reply});
        clitest::Result const r = run(f.args, desktop(z));
        EXPECT_EQ(r.status, 0) << f.program << r.err.substr(0, 200);
        std::vector<testkit::Call> const calls = z.callsOf(f.program);
        ASSERT_FALSE(calls.empty()) << f.program;
        bool received = testkit::readFile(read) == f.received;
        for (std::string const &a : calls.back().args) received |= a.find(f.received) != std::string::npos;
        EXPECT_TRUE(received) << f.program;
    }
}

TEST(Cli, HelpVersionAndNoCommand) {
    clitest::Result const none = run({});
    EXPECT_EQ(none.status, 64);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("Exit status"), std::string::npos) << none.err;
    EXPECT_NE(none.err.find("doctor"), std::string::npos);

    clitest::Result const help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Exit status"), std::string::npos);
    for (char const *status : {"0 ", "1 ", "2 ", "64", "69", "128+N"})
        EXPECT_NE(help.out.find("  " + std::string(status)), std::string::npos) << status;

    clitest::Result const version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "morlank 3.15.1\n");

    for (char const *command : {"message", "input", "password", "save", "open", "folder", "color", "notify"}) {
        clitest::Result const r = run({command, "--help"});
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_NE(r.out.find("--title"), std::string::npos) << command;
        EXPECT_NE(r.out.find("Exit status"), std::string::npos) << command;
    }
}

// The answer is all that standard output holds, under --verbose too, whose
// trace goes to standard error with each command line once.
TEST(Cli, AnswersAloneOnStandardOutput) {
    StandIns s;
    std::string const dir = s.root();
    testkit::writeFile(dir + "/a.txt", "a");
    testkit::writeFile(dir + "/b.txt", "b");
    // The library joins the names of a multiple choice with "|"; a single
    // chosen name holding one is printed whole.
    testkit::writeFile(dir + "/a|b.txt", "ab");
    ::mkdir((dir + "/x|y").c_str(), 0755);
    struct Case {
        Args args;
        Reply reply;
        int status;
        std::string out;
    } const cases[] = {
        {{"input", "Login", "Name?", "ann"}, zenityAnswer("--entry", "Ann Lee\n"), 0, "Ann Lee\n"},
        {{"input", "--title", "Login", "--text", "-n"}, zenityAnswer("--entry", "-n\n"), 0, "-n\n"},
        {{"input", "--", "-T", "-M"}, zenityAnswer("--entry", "x\n"), 0, "x\n"},
        {{"input", "Login"}, zenityAnswer("--entry", "", 1), 1, ""},
        {{"password", "Login", "Password:"}, zenityAnswer("--entry", "s3cret\n"), 0, "s3cret\n"},
        {{"password"}, zenityAnswer("--entry", "s3cret\n"), 0, "s3cret\n"},
        // A message box answers by its status alone, unless asked to print.
        {{"message", "--type", "yesno", "Go", "Go on?"}, zenityAnswer("--question", ""), 0, ""},
        {{"message", "--type", "yesno", "Go", "Go on?"}, zenityAnswer("--question", "", 1), 1, ""},
        {{"message", "--type", "yesnocancel", "--default", "2", "Go"}, zenityAnswer("--list", "No\n"), 2, ""},
        {{"message", "--title", "Done", "--text", "All done."}, zenityAnswer("--info", ""), 0, ""},
        {{"message", "--print-answer", "--type", "yesno", "Go"}, zenityAnswer("--question", ""), 0, "1\n"},
        {{"message", "--type", "yesno", "--print-answer", "Go"}, zenityAnswer("--question", "", 1), 1, "0\n"},
        {{"message", "--type", "yesnocancel", "--default", "2", "Go", "--print-answer"}, zenityAnswer("--list", "No\n"),
         2, "2\n"},
        {{"message", "--print-answer", "--type", "yesnocancel", "Go"}, zenityAnswer("--list", "", 1), 1, "0\n"},
        {{"save", "--title", "Export"}, zenityAnswer("--file-selection", dir + "/new.csv\n"), 0, dir + "/new.csv\n"},
        {{"save", "Export"}, zenityAnswer("--file-selection", "", 1), 1, ""},
        {{"open", "--multiple", "--filter", "*.txt"}, zenityAnswer("--file-selection", dir + "/a.txt\n" + dir + "/b.txt\n"),
         0, dir + "/a.txt\n" + dir + "/b.txt\n"},
        {{"folder", "--path", dir}, zenityAnswer("--file-selection", dir + "\n"), 0, dir + "\n"},
        {{"open", "--title", "One"}, zenityAnswer("--file-selection", dir + "/a|b.txt\n"), 0, dir + "/a|b.txt\n"},
        {{"save", "--title", "One"}, zenityAnswer("--file-selection", dir + "/x|y/new.csv\n"), 0, dir + "/x|y/new.csv\n"},
        {{"folder", "--title", "One"}, zenityAnswer("--file-selection", dir + "/x|y\n"), 0, dir + "/x|y\n"},
        {{"color", "--default", "#FF8000"}, zenityAnswer("--color-selection", "rgb(255,128,0)\n"), 0, "#ff8000 255 128 0\n"},
        {{"color", "Accent"}, zenityAnswer("--color-selection", "", 1), 1, ""},
    };
    for (bool verbose : {false, true}) {
        for (Case const &c : cases) {
            StandIns z;
            z.add("zenity", {{"3.44.0\n", 0, "", "--version", ""}, c.reply});
            Options o = desktop(z);
            o.env["HOME"] = dir;
            Args args = c.args;
            if (verbose) args.insert(args.begin(), "--verbose");
            std::string const shown = ::testing::PrintToString(args);
            clitest::Result const r = run(args, o);
            EXPECT_EQ(r.status, c.status) << shown << r.err;
            EXPECT_EQ(r.out, c.out) << shown << r.err;
            std::size_t traced = 0;
            for (std::string const &line : lines(r.err))
                if (line.rfind("lDialogString: ", 0) == 0) ++traced;
            std::size_t shownDialogs = 0;
            for (testkit::Call const &call : z.callsOf("zenity"))
                if (call.args.empty() || call.args[0] != "--version") ++shownDialogs;
            EXPECT_EQ(shownDialogs, 1u) << shown;
            EXPECT_EQ(traced, verbose ? shownDialogs : 0u) << shown << r.err;
        }
    }
}

// The tool runs the library with exact texts: quotes, grave accents,
// dollars and a final backslash reach the program as written, in titles,
// messages and defaults alike.
TEST(Cli, TextsAreShownExactlyAsGiven) {
    struct Case {
        Args args;
        char const *mode;
        Args expected;  // the arguments that carry the texts
    } const cases[] = {
        {{"message", "Bob's \"notes\" in C:\\temp\\", "Can't open 'a' (\"b\") `c` in $HOME"}, "--info",
         {"--title=Bob's \"notes\" in C:\\temp\\", "--text=Can't open 'a' (\"b\") `c` in $HOME"}},
        {{"input", "--title", "\"Quoted\"", "--text", "It's ${VAR}", "--default", "it's $(id) C:\\"}, "--entry",
         {"--title=\"Quoted\"", "--text=It's ${VAR}", "--entry-text=it's $(id) C:\\"}},
        {{"notify", "'Done'", "It's\n\"over\""}, "--notification",
         {"'Done'\nIt's\n\"over\" "}},  // zenity's notification text ends in a blank
    };
    for (Case const &c : cases) {
        StandIns z;
        z.add("zenity", {{"3.44.0\n", 0, "", "--version", ""}, zenityAnswer(c.mode, "")});
        clitest::Result const r = run(c.args, desktop(z));
        std::string const shown = ::testing::PrintToString(c.args);
        EXPECT_LT(r.status, 2) << shown << r.err;
        std::vector<testkit::Call> const calls = z.callsOf("zenity");
        ASSERT_EQ(calls.size(), 2u) << shown;
        for (std::string const &arg : c.expected)
            EXPECT_NE(std::find(calls[1].args.begin(), calls[1].args.end(), arg), calls[1].args.end())
                << shown << " lacks " << arg << " in " << ::testing::PrintToString(calls[1].args);
    }
}

// A password box without a title or a message still asks, with a prompt
// of its own; a title or a text given is kept as it is.
TEST(Cli, PasswordWithoutTextsAsksWithAPrompt) {
    struct Case {
        Args args;
        char const *text;  // the --text argument zenity gets
    } const cases[] = {{{"password"}, "--text=Password:"}, {{"password", "Login"}, "--text="},
                       {{"password", "--text", "PIN:"}, "--text=PIN:"}};
    for (Case const &c : cases) {
        StandIns z;
        z.add("zenity", {{"3.44.0\n", 0, "", "--version", ""}, zenityAnswer("--entry", "s3cret\n")});
        std::string const shown = ::testing::PrintToString(c.args);
        clitest::Result const r = run(c.args, desktop(z));
        EXPECT_EQ(r.status, 0) << shown << r.err;
        EXPECT_EQ(r.out, "s3cret\n") << shown;
        std::vector<testkit::Call> const calls = z.callsOf("zenity");
        ASSERT_EQ(calls.size(), 2u) << shown;
        EXPECT_NE(std::find(calls[1].args.begin(), calls[1].args.end(), c.text), calls[1].args.end())
            << shown << " lacks " << c.text << " in " << ::testing::PrintToString(calls[1].args);
    }
}

// A message box in a script reads as zenity's does: the status answers
// "if", and "$(...)" holds nothing unless --print-answer asks for the button.
TEST(Cli, MessageAnswersByItsStatusInAScript) {
    std::string const script =
        "if \"$T\" message --type yesno Go 'Go on?'; then echo yes; else echo \"no $?\"; fi\n"
        "x=$(\"$T\" message --type yesno Go 'Go on?'); echo \"[$x] $?\"\n"
        "x=$(\"$T\" message --print-answer --type yesno Go 'Go on?'); echo \"[$x] $?\"\n";
    struct Case {
        int zenityStatus;
        char const *out;
    } const cases[] = {{0, "yes\n[] 0\n[1] 0\n"}, {1, "no 1\n[] 1\n[0] 1\n"}};
    for (Case const &c : cases) {
        StandIns z;
        z.add("zenity", {{"3.44.0\n", 0, "", "--version", ""}, zenityAnswer("--question", "", c.zenityStatus)});
        Options o = desktop(z);
        o.env["T"] = clitest::program();
        clitest::Result const r = clitest::runProgram({"/bin/bash", "-c", script}, o);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << r.err;
        EXPECT_EQ(z.callsOf("zenity").size(), 6u);
    }
}

TEST(Cli, NotificationPrintsNothing) {
    StandIns s;
    s.add("notify-send");
    for (Args const &args : {Args{"notify", "Backup", "Finished."}, Args{"notify", "--icon", "error", "--text", "Failed."}}) {
        clitest::Result const r = run(args, desktop(s));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
    }
    ASSERT_EQ(s.callsOf("notify-send").size(), 2u);
}

// The beep's sound program is watched: one that fails gives status 1 and
// one line of the tool's own, its noise held back (--verbose shows it);
// one that plays with a warning is fine; with no program and no terminal
// for the bell nothing can sound, and on a terminal the bell is the beep.
TEST(Cli, BeepTellsAFailedSoundProgram) {
    std::string const alsa =
        "ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n"
        "play FAIL sox: Sorry, there is no default audio device configured\n";
    struct Case {
        char const *what;
        char const *program;  // stands in beside "sox" when it is "play"
        Reply reply;
        Args args;
        int status;
        char const *line;  // the tool's line on standard error ("": none)
    } const cases[] = {
        {"sox fails", "play", {"", 2, alsa}, {"beep"}, 1, "morlank beep: the sound program failed"},
        {"sox warns and plays", "play", {"", 0, "play WARN alsa: can't encode 0-bit Unknown or not applicable\n"},
         {"beep"}, 0, ""},
        {"pactl has no server", "pactl", {"", 1, "Connection failure: Connection refused\n"}, {"beep"}, 1,
         "morlank beep: the sound program failed"},
        {"sox fails, traced", "play", {"", 2, alsa}, {"--verbose", "beep"}, 1, "morlank beep: the sound program failed"},
        {"no program, no terminal", nullptr, {}, {"beep"}, 69, "morlank beep: no sound program"},
        {"beep fails without a word", "beep", {"", 1}, {"beep"}, 1, "morlank beep: the sound program failed"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        StandIns s;
        if (c.program) s.add(c.program, {c.reply});
        if (c.program && std::string(c.program) == "play") s.add("sox");
        bool const traced = c.args[0] == "--verbose";
        clitest::Result const r = run(c.args, bare(s));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, "");
        if (c.program) {
            EXPECT_FALSE(s.callsOf(c.program).empty());
        }
        std::vector<std::string> const said = lines(r.err);
        if (!*c.line) {
            EXPECT_EQ(r.err, "");
            continue;
        }
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.back().rfind(c.line, 0), 0u) << r.err;
        if (traced) {
            EXPECT_NE(r.err.find("lDialogString: "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("play FAIL"), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(said.size(), 1u) << r.err;
        }
    }

    // Without a sound program but on a terminal the bell rings: a beep.
    StandIns s;
    testkit::Scenario sc;
    sc.env = {{"PATH", s.path()}, {"DISPLAY", std::nullopt}, {"TERM", "xterm"}, {"HOME", s.root()}};
    sc.timeoutSeconds = 15;
    testkit::Outcome const o = testkit::runOnTerminal(
        sc,
        [&] {
            std::string const tool = clitest::program();
            ::execl(tool.c_str(), "morlank", "beep", static_cast<char *>(nullptr));
            return std::string("no exec");
        },
        [](testkit::Terminal &) {});
    EXPECT_EQ(o.output.find("morlank beep"), std::string::npos) << o.describe();
}

// No display, no program, no terminal: nothing can be shown, and the tool
// says so at once instead of answering as if cancelled.
TEST(Cli, NoDialogStatusWhenNothingCanShowIt) {
    StandIns s;
    s.add("xterm");  // a terminal emulator cannot open without a display
    Args const commands[] = {{"message", "T", "M"}, {"message", "--type", "yesno"}, {"input", "T", "M"},
                             {"password"},          {"save"},                       {"open", "--multiple"},
                             {"folder"},            {"color"},                      {"notify", "T", "M"}};
    for (Args const &args : commands) {
        std::string const shown = ::testing::PrintToString(args);
        clitest::Result const r = run(args, bare(s));
        EXPECT_EQ(r.status, 69) << shown << r.err;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_EQ(lines(r.err).size(), 1u) << shown << r.err;
        EXPECT_NE(r.err.find("no dialog can be shown"), std::string::npos) << shown << r.err;
    }
    EXPECT_TRUE(s.callsOf("xterm").empty());

    clitest::Result const human = run({"doctor"}, bare(s));
    EXPECT_EQ(human.status, 0);
    EXPECT_NE(human.out.find("terminal:  none"), std::string::npos) << human.out;
    EXPECT_NE(human.out.find("run it in a terminal, or where a display is at hand"), std::string::npos) << human.out;
    clitest::Result const doctor = run({"doctor", "--json"}, bare(s));
    EXPECT_EQ(doctor.status, 0);
    EXPECT_NE(doctor.out.find("\"canShow\": false"), std::string::npos) << doctor.out;
    EXPECT_EQ(doctor.out.find("\"canShow\": true"), std::string::npos) << doctor.out;
}

// A DISPLAY whose server is gone is no display: zenity is not started (it
// would print 0 and a GTK warning, which read as No), the tool has no
// dialog to show, and doctor says which display was tried and why it is
// not used.  On Wayland alone zenity shows.
TEST(Cli, AStaleDisplayIsNoDisplayAndWaylandIsOne) {
    StandIns s;
    s.add("zenity", {{"3.44.0\n", 0, "", "--version", ""}, {"0\n", 1, ""}});
    Options stale = desktop(s);
    std::string const display = testkit::staleDisplay();
    stale.env["DISPLAY"] = display;
    stale.displayAnswers = false;
    for (Args const &args : {Args{"message", "--print-answer", "--type", "yesno", "T", "M"}, Args{"input", "T", "M"}}) {
        std::string const shown = ::testing::PrintToString(args);
        clitest::Result const r = run(args, stale);
        EXPECT_EQ(r.status, 69) << shown << r.err;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_EQ(r.err.find("Gtk-WARNING"), std::string::npos) << shown << r.err;
    }
    EXPECT_TRUE(s.callsOf("zenity").empty());

    clitest::Result const doctor = run({"doctor"}, stale);
    std::string const number = display.substr(1);
    for (std::string const &line :
         {"display:   no (DISPLAY=" + display + " does not answer)\n", std::string("session:   none\n"),
          "X:         DISPLAY=" + display + "; socket @/tmp/.X11-unix/X" + number + " or /tmp/.X11-unix/X" + number +
              ": no socket; not used\n",
          std::string("Wayland:   WAYLAND_DISPLAY is not set; ")})
        EXPECT_NE(doctor.out.find(line), std::string::npos) << line << doctor.out;

    Options wayland = desktop(s);
    wayland.env["DISPLAY"] = std::nullopt;
    wayland.waylandAnswers = true;
    clitest::Result const onWayland = run({"doctor"}, wayland);
    EXPECT_NE(onWayland.out.find("session:   Wayland only\n"), std::string::npos) << onWayland.out;
    EXPECT_NE(onWayland.out.find("display:   yes (WAYLAND_DISPLAY=/"), std::string::npos) << onWayland.out;
    EXPECT_NE(onWayland.out.find("message  zenity"), std::string::npos) << onWayland.out;
    clitest::Result const message = run({"message", "T", "M"}, wayland);
    EXPECT_EQ(message.status, 1) << message.err;  // the stand-in's answer: its status 1
    std::size_t boxes = 0;
    for (testkit::Call const &call : s.callsOf("zenity"))
        if (call.args.empty() || call.args[0] != "--version") ++boxes;
    EXPECT_EQ(boxes, 1u);
}

TEST(Cli, DoctorNamesTheProgramOfEachDialog) {
    StandIns s;
    s.add("zenity", {{"3.44.0\n", 0, "", "--version", ""}});
    clitest::Result const human = run({"doctor"}, desktop(s));
    EXPECT_EQ(human.status, 0);
    EXPECT_NE(human.out.find("display:   yes (DISPLAY=:"), std::string::npos) << human.out;
    EXPECT_NE(human.out.find("session:   X11\n"), std::string::npos) << human.out;
    for (char const *dialog : {"message", "input", "save", "open", "folder", "notify"})
        EXPECT_NE(human.out.find(std::string(dialog) + std::string(9 - std::string(dialog).size(), ' ') + "zenity"),
                  std::string::npos)
            << dialog << "\n" << human.out;
    EXPECT_NE(human.out.find("color    zenity3"), std::string::npos) << human.out;
    EXPECT_EQ(human.out.find("for better dialogs"), std::string::npos) << human.out;
    EXPECT_EQ(human.out.find("detectPresence"), std::string::npos);

    clitest::Result const verbose = run({"--verbose", "doctor"}, desktop(s));
    EXPECT_EQ(verbose.status, 0);
    EXPECT_NE(verbose.out.find("probe details:"), std::string::npos);
    EXPECT_NE(verbose.err.find("detectPresence zenity 1"), std::string::npos) << verbose.err;
    EXPECT_EQ(verbose.out.find("detectPresence"), std::string::npos);
    // A value longer than any line buffer is printed whole.
    Options longValue = desktop(s);
    std::string const desktopName(1500, 'x');
    longValue.env["XDG_SESSION_DESKTOP"] = desktopName;
    clitest::Result const whole = run({"--verbose", "doctor"}, longValue);
    EXPECT_NE(whole.out.find("  XDG_SESSION_DESKTOP          " + desktopName + "\n"), std::string::npos) << whole.out;

    for (auto const &[flag, setting] : {std::pair{"--console", "gulvex_forceConsole"},
                                        std::pair{"--curses", "gulvex_allowCursesDialogs"}}) {
        clitest::Result const r = run({"--verbose", flag, "doctor"}, desktop(s));
        EXPECT_NE(r.out.find(std::string(setting) + std::string(28 - std::string(setting).size(), ' ') + " 1"),
                  std::string::npos)
            << r.out;
    }
}

namespace {

// The table of `morlank doctor`: each dialog's program and reason.
struct DoctorRow {
    std::string program, why;
    bool operator==(DoctorRow const &o) const { return program == o.program && why == o.why; }
};
std::map<std::string, DoctorRow> doctorRows(std::string out) {
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    std::map<std::string, DoctorRow> rows;
    bool inTable = false;
    for (std::string const &line : lines(out)) {
        if (line.rfind("dialog ", 0) == 0) inTable = true;
        else if (line.empty()) inTable = false;
        else if (inTable) {
            std::size_t const program = line.find_first_not_of(' ', line.find(' '));
            std::size_t const why = line.find_first_not_of(' ', line.find(' ', program));
            rows[line.substr(0, line.find(' '))] = {line.substr(program, line.find(' ', program) - program),
                                                    line.substr(why)};
        }
    }
    return rows;
}
void PrintTo(DoctorRow const &r, std::ostream *os) { *os << r.program << " / " << r.why; }

}  // namespace

// Each dialog's program and its reason tell the same: a word that can show
// nothing here is no program, a prompt is where the library would put it.
TEST(Cli, DoctorsProgramAndReasonAgree) {
    DoctorRow const nothing{"none", "nothing can show it: no usable program, no display and no terminal"};
    DoctorRow const window{"basicinput", "a prompt in a new terminal window"};
    DoctorRow const here{"basicinput", "a prompt on this terminal"};
    struct Case {
        char const *what;
        Args args;
        bool display, terminal;
        std::vector<char const *> programs;
        std::map<std::string, DoctorRow> expected;
    } const cases[] = {
        {"no display, no terminal", {"doctor"}, false, false, {"xterm", "bash", "dialog"},
         {{"message", nothing}, {"input", nothing}, {"color", nothing}, {"notify", nothing},
          {"save", nothing}, {"open", nothing}, {"folder", nothing}}},
        {"a terminal window, no terminal", {"doctor"}, true, false, {"xterm", "bash"},
         {{"message", window}, {"input", window}, {"folder", window}}},
        {"on a terminal beside a terminal window", {"doctor"}, true, true, {"xterm", "bash"},
         {{"message", here}, {"input", here}}},
        {"on a terminal, no display", {"doctor"}, false, true, {}, {{"message", here}, {"save", here}}},
        {"dialog on a terminal", {"--curses", "doctor"}, false, true, {"dialog"},
         {{"message", {"dialog", "curses program in this terminal (--curses)"}}}},
        {"a notification for the plain box", {"doctor"}, true, false, {"notify-send"},
         {{"message", {"notifysend", "a desktop notification stands in for the plain ok box"}},
          {"notify", {"notifysend", "a desktop notification"}}}},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        StandIns s;
        for (char const *program : c.programs) s.add(program);
        Options o = c.display ? desktop(s) : bare(s);
        std::string out;
        if (c.terminal) {
            testkit::Scenario sc;
            sc.env = o.env;
            sc.timeoutSeconds = 20;
            out = testkit::runOnTerminal(
                      sc,
                      [&] { return execTool(c.args); },
                      [](testkit::Terminal &) {})
                      .output;
        } else {
            clitest::Result const r = run(c.args, o);
            ASSERT_EQ(r.status, 0) << r.err;
            out = r.out;
        }
        std::map<std::string, DoctorRow> const rows = doctorRows(out);
        ASSERT_EQ(rows.size(), 7u) << out;
        for (auto const &[dialog, row] : c.expected) EXPECT_EQ(rows.at(dialog), row) << dialog << "\n" << out;
        for (auto const &[dialog, row] : rows)
            EXPECT_EQ(row.program == "none", row.why.rfind("nothing can show it", 0) == 0) << dialog << "\n" << out;
    }

    // The same for scripts: no program where none can show the dialog.
    StandIns s;
    clitest::Result const json = run({"doctor", "--json"}, bare(s));
    EXPECT_NE(json.out.find("\"program\": null"), std::string::npos) << json.out;
    EXPECT_EQ(json.out.find("basicinput"), std::string::npos) << json.out;
}

// Where libdbus-1.so.3 cannot be loaded (here the loader finds a file of
// that name that is no library before the system's), doctor says so and
// the dialogs go to the programs as on a machine without it: the
// notification service on the bus is passed over for zenity, which the
// same desktop with libdbus leaves for the service.
TEST(Cli, WithoutLibdbusDoctorSaysSoAndTheProgramsServe) {
    StandIns s;
    s.add("zenity", {{"3.44.0\n", 0, "", "--version", ""}});
    testkit::PrivateBus bus;
    bus.startService("org.freedesktop.Notifications", {"--reply", "Notify=u=[7]"});
    Options o = desktop(s);
    o.env["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    clitest::Result const loaded = run({"doctor"}, o);
    EXPECT_NE(loaded.out.find("D-Bus:     libdbus-1.so.3 loaded, the session bus answers\n"), std::string::npos)
        << loaded.out;
    EXPECT_EQ(doctorRows(loaded.out)["notify"].program, "dbus") << loaded.out;

    std::string const libraries = s.file("libraries");
    ASSERT_EQ(::mkdir(libraries.c_str(), 0700), 0);
    testkit::writeFile(libraries + "/libdbus-1.so.3", "");
    o.env["LD_LIBRARY_PATH"] = libraries;
    clitest::Result const doctor = run({"doctor"}, o);
    EXPECT_EQ(doctor.status, 0) << doctor.err;
    EXPECT_NE(doctor.out.find("\nD-Bus:     libdbus-1.so.3 not found (no portal, no in-process notifications)\n"),
              std::string::npos)
        << doctor.out;
    EXPECT_NE(doctor.out.find("\nportal:    not usable: libdbus-1.so.3 is not installed\n"), std::string::npos)
        << doctor.out;
    auto rows = doctorRows(doctor.out);
    EXPECT_EQ(rows.size(), 7u) << doctor.out;
    for (auto const &[dialog, row] : rows)
        EXPECT_EQ(row.program, dialog == "color" ? "zenity3" : "zenity") << dialog << "\n" << doctor.out;
    clitest::Result const json = run({"doctor", "--json"}, o);
    EXPECT_NE(json.out.find("\"dbus\": {\n    \"library\": false,\n    \"sessionBus\": false\n  }"), std::string::npos)
        << json.out;

    clitest::Result const shown = run({"notify", "--icon", "warning", "Backup", "Finished."}, o);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, "");
    ASSERT_FALSE(s.callsOf("zenity").empty());
    EXPECT_EQ(s.callsOf("zenity").back().args,
              (std::vector<std::string>{"--notification", "--window-icon", "warning", "--text", "Backup\nFinished. "}));
    for (std::string const &call : bus.recordedCalls()) EXPECT_EQ(call.find("Notify"), std::string::npos) << call;
}

// SIGINT, SIGTERM, SIGHUP and SIGKILL to the tool end the dialog program
// and its shell; the tool ends by the signal and prints no answer.
TEST(Cli, SignalsEndTheDialogAndItsShell) {
    struct Case {
        int signal;
        int status;  // -1: killed outright, no status to check
    } const cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}, {SIGKILL, -1}};
    for (Case const &c : cases) {
        StandIns s;
        std::string const pids = s.file("pids");
        Reply sleepy;
        sleepy.whenFirst = "--entry";
        // The stand-in, the shell above it and a program below it write
        // their process ids, then wait.
        sleepy.script = "sleep 300 & echo $$ $PPID $! >> '" + pids + "'; wait";
        s.add("zenity", {{"3.44.0\n", 0, "", "--version", ""}, sleepy});
        int const pid = clitest::start({"input", "T", "M"}, desktop(s), s.file("out"), s.file("err"));
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (testkit::readFile(pids).find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_FALSE(testkit::readFile(pids).empty()) << c.signal;
        ::kill(pid, c.signal);
        int const status = clitest::wait(pid, 20);
        if (c.status >= 0) {
            EXPECT_EQ(status, c.status) << c.signal;
        }
        EXPECT_EQ(testkit::readFile(s.file("out")), "") << c.signal;
        // Everything below the tool ends soon after it.
        std::string const text = testkit::readFile(pids);
        std::vector<int> started;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find_first_of(" \n", at);
            if (end == std::string::npos) end = text.size();
            if (end > at) started.push_back(std::stoi(text.substr(at, end - at)));
            at = end + 1;
        }
        ASSERT_EQ(started.size(), 3u);
        auto const gone = [&] {
            for (int p : started)
                if (::kill(p, 0) == 0 && testkit::readFile("/proc/" + std::to_string(p) + "/stat").find(") Z") ==
                                             std::string::npos)
                    return false;
            return true;
        };
        auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!gone() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(gone()) << "signal " << c.signal << " left " << text;
    }
}

// An end signal that comes before the dialog program starts (here while
// the tool's query probes zenity's version) ends the tool all the same: the
// dialog the library call starts next is ended too, and the tool does not
// wait for an answer nobody wants any more.  The version probe outlives
// the signal's first, gentle round long enough to answer, so the library
// call goes on to start its dialog after the signal.
TEST(Cli, SignalBeforeTheDialogStartsEndsItToo) {
    for (int const signal : {SIGTERM, SIGINT}) {
        StandIns s;
        std::string const probing = s.file("probing");
        Reply slowVersion{"", 0, "", "--version",
                          "trap '' TERM INT; echo $$ >> '" + probing + "'; sleep 0.2; echo 3.44.0; sleep 5"};
        Reply sleepy{"", 0, "", "--entry", "sleep 300"};
        s.add("zenity", {slowVersion, sleepy});
        int const pid = clitest::start({"input", "T", "M"}, desktop(s), s.file("out"), s.file("err"));
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (testkit::readFile(probing).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(testkit::readFile(probing).empty()) << signal;
        ::kill(pid, signal);
        EXPECT_EQ(clitest::wait(pid, 15), 128 + signal) << signal;
        EXPECT_EQ(testkit::readFile(s.file("out")), "") << signal;
    }
}

// An end signal while a console prompt waits ends the tool at once by that
// signal, with the terminal echoing again, at a message box's "press
// enter" as at the password prompt, with the answer read by the shell or
// printed on the terminal.
TEST(Cli, SignalsEndAConsolePromptAtOnce) {
    struct Case {
        char const *waitingAt;
        int signal;
        bool captured;  // standard output is a file, the prompt on /dev/tty
    } const cases[] = {
        {"press enter to continue", SIGTERM, false}, {"press enter to continue", SIGINT, true},
        {"press enter to continue", SIGHUP, false},  {"(esc+enter to cancel)", SIGTERM, true},
        {"(esc+enter to cancel)", SIGINT, false},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(std::string(c.waitingAt) + ", signal " + std::to_string(c.signal) + (c.captured ? ", captured" : ""));
        StandIns s;
        std::string const pidFile = s.file("pid");
        std::string const out = s.file("out");
        testkit::Scenario sc;
        sc.env = {{"PATH", s.path()}, {"DISPLAY", std::nullopt}, {"SSH_TTY", std::nullopt}, {"TERM", "xterm"}};
        sc.expectedSignal = c.signal;
        sc.timeoutSeconds = 15;
        bool echoes = false;
        testkit::runOnTerminal(
            sc,
            [&] {
                testkit::writeFile(pidFile, std::to_string(::getpid()));
                if (c.captured) {
                    int const fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                    ::dup2(fd, 1);
                }
                std::string const tool = clitest::program();
                // A plain message box waits at "press enter", the password at its prompt.
                if (std::string(c.waitingAt) == "press enter to continue")
                    ::execl(tool.c_str(), "morlank", "message", "P", "M", static_cast<char *>(nullptr));
                else
                    ::execl(tool.c_str(), "morlank", "password", "P", "Pw", static_cast<char *>(nullptr));
                return std::string("no exec");
            },
            [&](testkit::Terminal &t) {
                ASSERT_TRUE(t.waitFor(c.waitingAt)) << t.screen();
                std::string const pid = testkit::readFile(pidFile);
                ::kill(std::stoi(pid), c.signal);
                // Until the tool has ended (a zombie waits for the kit to reap it).
                auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (testkit::readFile("/proc/" + pid + "/stat").find(") Z") == std::string::npos &&
                       std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                echoes = t.echoes();
            });
        EXPECT_TRUE(echoes);
        EXPECT_EQ(testkit::readFile(out), "");
    }
}

// Ctrl-C at a dialog stops the script that called the tool, as it does for
// any program: the tool ends by SIGINT itself, where an exit with 130 made
// bash take it for an answer (the "No" branch of an if) and go on.
TEST(Cli, InterruptStopsTheCallingScript) {
    StandIns s;
    std::string const waiting = s.file("waiting");
    s.add("zenity", {{"3.44.0\n", 0, "", "--version", ""}, {"", 0, "", "--question", "touch '" + waiting + "'; sleep 300"}});
    std::string const script =
        "if '" + clitest::program() + "' message --type yesno T M >/dev/null; then echo YES; else echo NO; fi; echo GOES ON";
    testkit::FakeDisplay const display = testkit::FakeDisplay::x();
    auto env = desktop(s).env;
    env["DISPLAY"] = display.name();
    pid_t const pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        for (auto const &[name, value] : env) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        int const out = ::open(s.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int const none = ::open("/dev/null", O_RDWR);
        ::dup2(none, 0);
        ::dup2(out, 1);
        ::dup2(none, 2);
        ::execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (::access(waiting.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(::access(waiting.c_str(), F_OK), 0);
    ::kill(-pid, SIGINT);  // the terminal's Ctrl-C: the whole foreground group
    EXPECT_EQ(clitest::wait(pid, 20), 128 + SIGINT);
    EXPECT_EQ(testkit::readFile(s.file("out")), "");
}

// The console prompts of the tool on a terminal read that terminal and
// nothing else, whatever the script did with the tool's descriptors: a
// "while read" loop's list on standard input is not taken for answers, a
// closed standard output does not put the answer (a password) on the
// screen, and standard error sent away does not hide the terminal from
// --console.
TEST(Cli, ConsolePromptsReadTheTerminal) {
    struct Case {
        char const *what;
        Args args;
        char const *in;   // standard input: "tty", or a file holding this text
        char const *out;  // standard output: "tty", "file" or "closed"
        bool errorAway;   // standard error to /dev/null
        bool display;     // a display with zenity
        char const *prompt, *typed;
        char const *answer;  // in the file, or on the screen after typing
    } const cases[] = {
        {"a loop's list on standard input", {"message", "--print-answer", "--type", "yesno", "T", "M"}, "b.txt\nc.txt\n", "file", false,
         false, "y/n: ", "y", "1\n"},
        {"standard output closed", {"password", "T", "Pw"}, "tty", "closed", false, false, "(esc+enter to cancel): ",
         "hunter2\n", nullptr},
        {"standard error away, --console", {"--console", "input", "T", "M"}, "tty", "tty", true, true,
         "(esc+enter to cancel): ", "word\n", "word"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        StandIns s;
        s.add("zenity", {{"3.44.0\n", 0, "", "--version", ""}, {"from zenity\n"}});
        std::string const out = s.file("out"), in = s.file("in");
        testkit::writeFile(in, c.in);
        testkit::Scenario sc;
        sc.env = {{"PATH", s.path()}, {"SSH_TTY", std::nullopt}, {"TERM", "xterm"}, {"HOME", s.root()}};
        sc.env["DISPLAY"] = c.display ? std::optional<std::string>(":99") : std::nullopt;
        sc.timeoutSeconds = 20;
        testkit::Outcome const o = testkit::runOnTerminal(
            sc,
            [&] {
                if (std::string(c.in) != "tty") ::dup2(::open(in.c_str(), O_RDONLY), 0);
                if (std::string(c.out) == "file") ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
                if (std::string(c.out) == "closed") ::close(1);
                if (c.errorAway) ::dup2(::open("/dev/null", O_WRONLY), 2);
                return execTool(c.args);
            },
            [&](testkit::Terminal &t) {
                ASSERT_TRUE(t.waitFor(c.prompt)) << t.screen();
                t.type(c.typed);
            });
        // What the terminal showed from the prompt to the tool's end.
        std::size_t const prompt = o.output.rfind(c.prompt);
        std::string const afterTyping = prompt == std::string::npos ? "" : o.output.substr(prompt);
        if (std::string(c.out) == "file") {
            EXPECT_EQ(testkit::readFile(out), c.answer);
        } else if (c.answer) {
            EXPECT_NE(afterTyping.find(c.answer), std::string::npos) << afterTyping;
        } else {
            EXPECT_EQ(afterTyping.find("hunter2"), std::string::npos) << afterTyping;
        }
        for (testkit::Call const &call : s.callsOf("zenity")) EXPECT_EQ(call.args.at(0), "--version");
    }
}

namespace {

// Runs a shell script on a terminal as in an ssh-like session (no
// display, kdialog and yad installed but unusable there; SSH_TTY unset, as
// in a container or under su, so that the library's warning is due), with `typed` typed at
// once, before any prompt is up.  MORLANK in the script is the tool;
// XDG_RUNTIME_DIR a private folder.  The terminal's screen.
std::string inSshSession(StandIns &s, std::string const &script, std::string const &typed) {
    s.add("kdialog");
    s.add("yad");
    std::string const runtime = s.file("run");
    ::mkdir(runtime.c_str(), 0700);
    testkit::Scenario sc;
    sc.env = {{"PATH", s.path()}, {"DISPLAY", std::nullopt}, {"SSH_TTY", std::nullopt},
              {"TERM", "xterm"}, {"HOME", s.root()}, {"XDG_RUNTIME_DIR", runtime}, {"MORLANK", clitest::program()}};
    sc.timeoutSeconds = 20;
    testkit::Outcome const o = testkit::runOnTerminal(
        sc,
        [&] {
            ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char *>(nullptr));
            return std::string("no exec");
        },
        [&](testkit::Terminal &t) {
            t.type(typed);
            t.waitFor("script done");
        });
    EXPECT_EQ(o.exitCode, 0) << o.describe() << o.output;
    return o.output;
}

std::size_t countOf(std::string const &text, std::string const &part) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
    return n;
}

}  // namespace

// Over an ssh login each call of the tool is a new process: no banner and
// no "press enter" (which took the first key typed ahead), one line that
// says why no window shows, the first time in this terminal and with
// --verbose, and every character typed ahead in the answers.
TEST(Cli, TerminalSessionTellsOnceAndKeepsWhatIsTypedAhead) {
    StandIns s;
    std::string const out = s.file("out");
    std::string const screen = inSshSession(
        s,
        "\"$MORLANK\" input T Name >'" + out + "'; \"$MORLANK\" password T Pw >>'" + out + "'; " +
            "\"$MORLANK\" --verbose input T Again >>'" + out + "' 2>/dev/tty; echo script done",
        "alice\nhunter2\nbob\n");
    EXPECT_EQ(testkit::readFile(out), "alice\nhunter2\nbob\n") << screen;
    EXPECT_EQ(screen.find("missing software"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("press enter"), std::string::npos) << screen;
    EXPECT_EQ(countOf(screen, "no window can be shown (no display: DISPLAY is not set)"), 2u) << screen;
    EXPECT_NE(screen.find("morlank input: no window can be shown"), std::string::npos) << screen;
}

// A notification in a terminal is one line on standard error, and the
// script goes on at once.
TEST(Cli, NotifyInATerminalIsOneLineAndDoesNotWait) {
    StandIns s;
    std::string const err = s.file("err");
    std::string const screen = inSshSession(
        s, "\"$MORLANK\" notify Backup 'all done' 2>'" + err + "'; echo \"status $?\"; echo script done", "");
    EXPECT_EQ(testkit::readFile(err), "Backup: all done\n") << screen;
    EXPECT_NE(screen.find("status 0"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("press enter"), std::string::npos) << screen;
}

// The file prompts in a terminal start from --path: the prompt names that
// folder, and a relative answer is taken in it.
TEST(Cli, FilePromptsInATerminalStartFromThePath) {
    StandIns s;
    std::string const dir = s.file("docs");
    ::mkdir(dir.c_str(), 0700);
    testkit::writeFile(dir + "/a.txt", "a");
    std::string const out = s.file("out");
    std::string const screen = inSshSession(
        s,
        "cd /; \"$MORLANK\" open --path '" + dir + "/' >'" + out + "'; \"$MORLANK\" save --path '" + dir +
            "/new.txt' >>'" + out + "'; \"$MORLANK\" folder --path '" + dir + "' >>'" + out + "'; echo script done",
        "a.txt\nb.txt\n.\n");
    EXPECT_EQ(testkit::readFile(out), dir + "/a.txt\n" + dir + "/b.txt\n" + dir + "/.\n") << screen;
    EXPECT_NE(screen.find("Open file from " + dir + "/"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Save file in " + dir + "/"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Select folder from " + dir + "/"), std::string::npos) << screen;
}

// A failure is told from Cancel: its own status (70) and the library's
// reason on standard error, one line; Cancel stays 1 and says why only
// under --verbose.  The open dialog prints every chosen name whole, "|"
// included, one per line or NUL-ended with -0.
TEST(Cli, FailuresAreToldFromCancel) {
    StandIns s;
    std::string const dir = s.root();
    testkit::writeFile(dir + "/a.txt", "a");
    testkit::writeFile(dir + "/a|b.txt", "ab");
    std::string const two = dir + "/a.txt\n" + dir + "/a|b.txt\n";
    Reply killed = zenityAnswer("--entry", "");
    killed.script = "kill -KILL $$";
    struct Case {
        Args args;
        Reply reply;
        int status;
        std::string out;
        std::string why;      // in the one line on standard error ("" for none)
        bool quietless = false;  // the line comes under --verbose only
    } const cases[] = {
        {{"open", "--multiple"}, zenityAnswer("--file-selection", two), 0, two, ""},
        {{"open", "--multiple", "-0"}, zenityAnswer("--file-selection", two), 0,
         dir + "/a.txt" + std::string(1, '\0') + dir + "/a|b.txt" + std::string(1, '\0'), ""},
        {{"open", "--null"}, zenityAnswer("--file-selection", dir + "/a|b.txt\n"), 0,
         dir + "/a|b.txt" + std::string(1, '\0'), ""},
        {{"message", "--type", "okcancel", "T"}, zenityAnswer("--question", "", 255), 70, "",
         "ended with status 255, which is no answer"},
        {{"message", "--type", "okcancel", "T"},
         {"", 1, "(zenity:77): Gtk-WARNING **: cannot open display: :99\n", "--question"}, 70, "",
         "could not open its display"},
        {{"input", "T"}, killed, 70, "", "killed by signal 9"},
        {{"input", "T"}, zenityAnswer("--entry", "", 1), 1, "", "the user cancelled", true},
        {{"open"}, zenityAnswer("--file-selection", "", 1), 1, "", "the user cancelled", true},
    };
    for (bool verbose : {false, true})
        for (Case const &c : cases) {
            StandIns z;
            z.add("zenity", {{"3.44.0\n", 0, "", "--version", ""}, c.reply});
            Args args = c.args;
            if (verbose) args.insert(args.begin(), "--verbose");
            std::string const shown = ::testing::PrintToString(args);
            clitest::Result const r = run(args, desktop(z));
            EXPECT_EQ(r.status, c.status) << shown << r.err;
            EXPECT_EQ(r.out, c.out) << shown << r.err;
            std::vector<std::string> told;
            for (std::string const &line : lines(r.err))
                if (line.rfind("morlank ", 0) == 0) told.push_back(line);
            if (c.why.empty() || (c.quietless && !verbose)) {
                EXPECT_TRUE(told.empty()) << shown << r.err;
                continue;
            }
            ASSERT_EQ(told.size(), 1u) << shown << r.err;
            EXPECT_NE(told[0].find(c.why), std::string::npos) << shown << r.err;
        }
}

// With no dialog program, the file dialogs go through the file chooser
// portal: doctor names it with its version and says the bus answers, and
// the tool prints its answer.
TEST(Cli, PortalServesTheFileDialogs) {
    StandIns s;
    testkit::PrivateBus bus;
    std::string const reply = s.file("reply");
    std::string const chosen = s.file("chosen.txt");
    testkit::writeFile(chosen, "x");
    testkit::writeFile(reply, "{\"code\": 0, \"uris\": [\"file://" + chosen + "\"]}");
    testkit::Started const portal = testkit::startFakePortal(bus, {{"FAKE_PORTAL_LOG", s.file("log")}, {"FAKE_PORTAL_REPLY", reply}});
    Options o = desktop(s);
    o.env["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    clitest::Result const doctor = run({"doctor"}, o);
    EXPECT_EQ(doctor.status, 0);
    EXPECT_NE(doctor.out.find("portal:    version 3\n"), std::string::npos) << doctor.out;
    EXPECT_NE(doctor.out.find("D-Bus:     libdbus-1.so.3 loaded, the session bus answers\n"), std::string::npos)
        << doctor.out;
    auto rows = doctorRows(doctor.out);
    for (char const *dialog : {"save", "open", "folder"})
        EXPECT_EQ(rows[dialog], (DoctorRow{"portal", "the desktop's file chooser portal, on the session bus"})) << dialog;
    clitest::Result const open = run({"open"}, o);
    EXPECT_EQ(open.status, 0) << open.err;
    EXPECT_EQ(open.out, chosen + "\n");

    o.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + s.file("no-bus");
    clitest::Result const none = run({"doctor"}, o);
    EXPECT_NE(none.out.find("portal:    not usable: "), std::string::npos) << none.out;
    EXPECT_NE(none.out.find("D-Bus:     libdbus-1.so.3 loaded, no session bus answers (DBUS_SESSION_BUS_ADDRESS=unix:path=" +
                            s.file("no-bus") + ")\n"),
              std::string::npos)
        << none.out;
}
