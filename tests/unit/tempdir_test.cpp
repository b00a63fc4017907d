// The private directory of the answer files: its mode and place, its
// removal at exit and when the process is killed, the folders it is never
// put in, links planted at the answer paths (by another user while dialogs
// run, or standing there when a dialog starts), and two processes at once,
// each with its own directory and its own answers.
#include "core/tempfiles.hpp"
#include "gulvex.h"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <functional>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using testkit::Reply;
using testkit::StandIns;

namespace {

std::string dirOf(std::string const &path) { return path.substr(0, path.rfind('/')); }

testkit::Scenario graphic(StandIns const &s) {
    testkit::Scenario sc;
    sc.env = {{"PATH", s.path()},     {"DISPLAY", ":99"},       {"SSH_TTY", std::nullopt},
              {"TMPDIR", s.file("tmp")}, {"GVX_TEST_SYSNAME", std::nullopt}, {"XDG_SESSION_DESKTOP", std::nullopt},
              {"XDG_RUNTIME_DIR", std::nullopt}};
    ::mkdir(s.file("tmp").c_str(), 01777);
    ::chmod(s.file("tmp").c_str(), 01777);
    return sc;
}

// Waits for a child; its exit code, -1 when killed.
int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(PrivateDirectory, PrivateUnderTmpdirAndGoneAtExit) {
    StandIns s;
    s.add("gdialog", {Reply{"", 0, "typed"}});
    auto const o = testkit::runScenario(graphic(s), [&] {
        std::string const dir = dirOf(gvx::answerFile());
        struct stat info {};
        ::lstat(dir.c_str(), &info);
        char mode[32];
        std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(info.st_mode & 07777));
        std::string const answer = testkit::orNull(gulvex_inputBox("T", "M", "D"));
        bool const filesLeft = testkit::fileExists(gvx::answerFile()) || testkit::fileExists(gvx::answerFile0());
        return dir + "|" + (S_ISDIR(info.st_mode) ? "dir" : "not a dir") + "|" + mode + "|" +
               std::to_string(info.st_uid == ::getuid()) + "|" + answer + "|" + (filesLeft ? "files left" : "clean");
    });
    std::string const dir = o.value.substr(0, o.value.find('|'));
    EXPECT_EQ(o.value.substr(dir.size()), "|dir|700|1|typed|clean");
    EXPECT_EQ(dir.rfind(s.file("tmp") + "/gulvex-", 0), 0u) << dir;
    EXPECT_FALSE(testkit::fileExists(dir)) << "left behind at exit";

    // A TMPDIR that would need quoting in a command line is not used.
    StandIns t;
    testkit::Scenario odd = graphic(t);
    std::string const oddDir = t.file("a b;c");
    ::mkdir(oddDir.c_str(), 0777);
    odd.env["TMPDIR"] = oddDir;
    auto const p = testkit::runScenario(odd, [] { return dirOf(gvx::answerFile()); });
    EXPECT_EQ(p.value.rfind("/tmp/gulvex-", 0), 0u) << p.value;
    EXPECT_FALSE(testkit::fileExists(p.value));
}

// Another user tries, all the time the dialogs run, to put links to a file
// of ours at the answer paths: the directory lets nobody else in, so no link
// is ever made and every answer is the program's.
TEST(PrivateDirectory, AnotherUserCannotPlantLinks) {
    StandIns s;
    s.add("gdialog", {Reply{"", 0, "typed"}});
    std::string const victim = s.file("victim");
    testkit::writeFile(victim, "victim", 0666);
    int path[2], result[2];
    ASSERT_EQ(::pipe(path), 0);
    ASSERT_EQ(::pipe(result), 0);
    pid_t const planter = ::fork();
    if (planter == 0) {
        ::close(path[1]);
        ::close(result[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        char dir[4096] = {};
        ssize_t const n = ::read(path[0], dir, sizeof dir - 1);
        if (n <= 0) ::_exit(4);
        std::string const d(dir, static_cast<std::size_t>(n));
        long planted = 0, tries = 0;
        for (auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
             std::chrono::steady_clock::now() < end; ++tries) {
            for (char const *name : {"/gulvex.txt", "/gulvex0.txt"})
                if (::symlink(victim.c_str(), (d + name).c_str()) == 0) ++planted;
        }
        std::string const report = std::to_string(planted) + " of " + std::to_string(tries);
        if (::write(result[1], report.data(), report.size()) < 0) ::_exit(5);
        ::_exit(0);
    }
    ::close(path[0]);
    ::close(result[1]);
    // The directory sits in the shared /tmp, where the other user can go.
    testkit::Scenario sc = graphic(s);
    sc.env["TMPDIR"] = std::nullopt;
    auto const o = testkit::runScenario(sc, [&] {
        std::string const dir = dirOf(gvx::answerFile());
        if (::write(path[1], dir.data(), dir.size()) < 0) return std::string("no pipe");
        std::string wrong;
        for (auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(2); std::chrono::steady_clock::now() < end;) {
            std::string const answer = testkit::orNull(gulvex_inputBox("T", "M", "D"));
            if (answer != "typed") wrong += answer + ";";
        }
        return wrong.empty() ? std::string("ok") : wrong;
    });
    ::close(path[1]);
    char report[64] = {};
    ssize_t const n = ::read(result[0], report, sizeof report - 1);
    ::close(result[0]);
    EXPECT_EQ(reap(planter), 0);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(report).rfind("0 of ", 0), 0u) << report;
    EXPECT_NE(std::string(report), "0 of 0");
    EXPECT_EQ(o.value, "ok");
    EXPECT_EQ(testkit::readFile(victim), "victim");
}

// Links that stand at the answer paths when a dialog starts (left by the
// process's own user) are removed, never written through: every backend that
// passes its answer through the files.
namespace {

struct AnswerBackend {
    char const *name;
    std::function<void(StandIns &, testkit::Scenario &)> setup;
    std::function<std::string()> call;
};

// Every backend that passes its answer through the answer files.
std::vector<AnswerBackend> answerFileBackends() {
    // The window's script, run by bash with /dev/tty standing for /dev/null.
    auto window = [](StandIns &s) {
        Reply r;
        r.script = "while [ $# -gt 0 ] && [ \"$1\" != -e ]; do shift; done; shift 3\n"
                   "bash -c \"$(printf %s \"$1\" | sed 's#/dev/tty#/dev/null#g')\" </dev/null >/dev/null 2>&1; exit 0";
        s.add("xterm", {r}).real("bash");
    };
    return {
        {"input box, gdialog", [](StandIns &s, testkit::Scenario &) { s.add("gdialog", {Reply{"", 0, "typed"}}); },
         [] { return testkit::orNull(gulvex_inputBox("T", "M", "D")); }},
        {"message box, gdialog menu", [](StandIns &s, testkit::Scenario &) { s.add("gdialog", {Reply{"", 0, "Yes"}}); },
         [] { return std::to_string(gulvex_messageBox("T", "M", "yesnocancel", "info", 1)); }},
        {"message box, dialog in a window",
         [window](StandIns &s, testkit::Scenario &) {
             s.add("dialog", {Reply{"", 0, "Yes"}});
             window(s);  // opens on the display; no graphic program is installed
         },
         [] {
             gulvex_allowCursesDialogs = 1;
             return std::to_string(gulvex_messageBox("T", "M", "yesnocancel", "info", 1));
         }},
        {"input box, dialog in a window",
         [window](StandIns &s, testkit::Scenario &) {
             s.add("dialog", {Reply{"", 0, "typed"}});
             window(s);  // opens on the display; no graphic program is installed
         },
         [] {
             gulvex_allowCursesDialogs = 1;
             return testkit::orNull(gulvex_inputBox("T", "M", "D"));
         }},
        {"save dialog, dialog in a window",
         [window](StandIns &s, testkit::Scenario &) {
             s.add("dialog", {Reply{"", 0, "/tmp/x.txt"}});
             window(s);  // opens on the display; no graphic program is installed
         },
         [] {
             gulvex_allowCursesDialogs = 1;
             return testkit::orNull(gulvex_saveFileDialog("T", "/tmp/", 0, nullptr, nullptr));
         }},
        {"open dialog, dialog in a window",
         [window](StandIns &s, testkit::Scenario &) {
             s.add("dialog", {Reply{"", 0, "/etc/hostname"}});
             window(s);  // opens on the display; no graphic program is installed
         },
         [] {
             gulvex_allowCursesDialogs = 1;
             return testkit::orNull(gulvex_openFileDialog("T", "/etc/", 0, nullptr, nullptr, 0));
         }},
        {"folder dialog, dialog in a window",
         [window](StandIns &s, testkit::Scenario &) {
             s.add("dialog", {Reply{"", 0, "/tmp/"}});
             window(s);  // opens on the display; no graphic program is installed
         },
         [] {
             gulvex_allowCursesDialogs = 1;
             return testkit::orNull(gulvex_selectFolderDialog("T", "/tmp/"));
         }},
    };
}

}  // namespace

TEST(PrivateDirectory, LinksAtTheAnswerPathsAreNeverFollowed) {
    std::vector<AnswerBackend> const backends = answerFileBackends();
    for (AnswerBackend const &b : backends) {
        SCOPED_TRACE(b.name);
        StandIns s;
        testkit::Scenario sc = graphic(s);
        b.setup(s, sc);
        std::string const victim = s.file("victim");
        testkit::writeFile(victim, "victim", 0666);
        auto const o = testkit::runScenario(sc, [&] {
            std::string answers;
            for (int i = 0; i < 3; ++i) {
                for (std::string const &path : {gvx::answerFile(), gvx::answerFile0(), gvx::statusFile()}) {
                    ::unlink(path.c_str());
                    if (::symlink(victim.c_str(), path.c_str()) != 0) return std::string("could not plant");
                }
                answers += b.call() + ";";
            }
            return answers;
        });
        EXPECT_EQ(testkit::readFile(victim), "victim");
        EXPECT_FALSE(o.timedOut);
        EXPECT_NE(o.value, "could not plant");
    }
}

// Once a call has read its answer, nothing of it stays in the directory,
// whatever the command left there.
TEST(PrivateDirectory, NothingOfTheAnswerStaysAfterTheCall) {
    for (AnswerBackend const &b : answerFileBackends()) {
        SCOPED_TRACE(b.name);
        StandIns s;
        testkit::Scenario sc = graphic(s);
        b.setup(s, sc);
        auto const o = testkit::runScenario(sc, [&] {
            std::string const answer = b.call();
            std::string left;
            for (std::string const &name : testkit::directoryEntries(dirOf(gvx::answerFile())))
                left += name + ":" + testkit::readFile(dirOf(gvx::answerFile()) + "/" + name) + ";";
            return answer + "|" + left;
        });
        EXPECT_EQ(o.value.substr(o.value.find('|')), "|") << o.value;
        EXPECT_NE(o.value.rfind("(null)|", 0), 0u) << "the backend gave no answer";
    }
}

// Two processes at once: each has its own directory, and neither ever reads
// the other's answer.
TEST(PrivateDirectory, TwoProcessesKeepTheirOwnAnswers) {
    StandIns one, two;
    // The programs take a moment, so that the two processes overlap.
    one.add("gdialog", {Reply{"", 0, "one", "", "sleep 0.01"}});
    two.add("gdialog", {Reply{"", 0, "two", "", "sleep 0.01"}});
    auto calls = [](std::string const &mine) {
        std::string report = dirOf(gvx::answerFile()) + "|";
        for (int i = 0; i < 60; ++i) {
            std::string const answer = testkit::orNull(gulvex_inputBox("T", "M", "D"));
            if (answer != mine) report += "read [" + answer + "] ";
        }
        return report;
    };
    // The second process is forked by the first before either calls the
    // library (each has its own probes and directory), from its only
    // thread: a child forked beside other threads may find a lock held
    // for ever.  Both share one TMPDIR, the first's.
    std::string const twoPath = two.path();
    auto const out = testkit::runScenario(graphic(one), [&] {
        int fds[2];
        if (::pipe(fds) != 0) return std::string("pipe");
        pid_t const other = ::fork();
        if (other == 0) {
            ::close(fds[0]);
            ::setenv("PATH", twoPath.c_str(), 1);
            testkit::writeAll(fds[1], calls("two"));
            ::close(fds[1]);
            std::exit(0);  // runs the library's exit handlers
        }
        ::close(fds[1]);
        std::string const mine = calls("one");
        std::string theirs;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) theirs.append(buffer, std::size_t(n));
        ::close(fds[0]);
        int const status = reap(other);
        return mine + "\n" + theirs + "\n" + std::to_string(status);
    });
    std::string const dirA = out.value.substr(0, out.value.find('|'));
    std::size_t const second = out.value.find('\n') + 1;
    std::string const dirB = out.value.substr(second, out.value.find('|', second) - second);
    EXPECT_NE(dirA, dirB);
    EXPECT_EQ(out.value, dirA + "|\n" + dirB + "|\n0");
}

// Where the directory goes: XDG_RUNTIME_DIR when it is the user's own 0700
// folder, then TMPDIR, then /tmp; never a folder another user owns or can
// write to without the sticky bit, itself or above it.
TEST(PrivateDirectory, NeverInAFolderAnotherUserCanChange) {
    bool const root = ::geteuid() == 0;
    struct Case {
        char const *what;
        std::function<void(std::string const &xdg, std::string const &tmp)> make;
        char const *expected;  // "xdg", "tmpdir" or "/tmp"
        bool needsRoot;
    } const cases[] = {
        {"private runtime folder", [](auto const &x, auto const &) { ::mkdir(x.c_str(), 0700); }, "xdg"},
        {"runtime folder others can read", [](auto const &x, auto const &) { ::mkdir(x.c_str(), 0755); ::chmod(x.c_str(), 0755); }, "tmpdir"},
        {"runtime folder its group can read", [](auto const &x, auto const &) { ::mkdir(x.c_str(), 0750); ::chmod(x.c_str(), 0750); }, "tmpdir"},
        {"runtime folder of another user",
         [](auto const &x, auto const &) { ::mkdir(x.c_str(), 0700); if (::chown(x.c_str(), 65534, 65534) != 0) {} },
         "tmpdir", true},
        {"no runtime folder", [](auto const &, auto const &) {}, "tmpdir"},
        {"TMPDIR anyone can write to",
         [](auto const &, auto const &t) { ::chmod(t.c_str(), 0777); }, "/tmp"},
        {"TMPDIR its group can write to",
         [](auto const &, auto const &t) { ::chmod(t.c_str(), 0770); }, "/tmp"},
        {"TMPDIR below a folder its group can write to",
         [](auto const &, auto const &t) { ::chmod(dirOf(t).c_str(), 0775); }, "/tmp"},
        {"TMPDIR below a folder anyone can write to",
         [](auto const &, auto const &t) { ::chmod(dirOf(t).c_str(), 0777); }, "/tmp"},
        {"TMPDIR of another user",
         [](auto const &, auto const &t) { if (::chown(t.c_str(), 65534, 65534) != 0) {} }, "/tmp", true},
        {"TMPDIR of another user, sticky",
         [](auto const &, auto const &t) { ::chmod(t.c_str(), 01777); if (::chown(t.c_str(), 65534, 65534) != 0) {} },
         "/tmp", true},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root) continue;  // needs a second owner
        StandIns s;
        testkit::Scenario sc = graphic(s);
        std::string const parent = s.file("up"), tmp = parent + "/tmp", xdg = s.file("run");
        ::mkdir(parent.c_str(), 0755);
        ::mkdir(tmp.c_str(), 0700);
        sc.env["TMPDIR"] = tmp;
        sc.env["XDG_RUNTIME_DIR"] = xdg;
        c.make(xdg, tmp);
        auto const o = testkit::runScenario(sc, [] { return dirOf(gvx::answerFile()); });
        std::string const base = dirOf(o.value);
        EXPECT_EQ(base == xdg ? "xdg" : base == tmp ? "tmpdir" : base, c.expected) << o.value;
        EXPECT_FALSE(testkit::fileExists(o.value));
    }
    // A TMPDIR given through a link is used under its real path.
    StandIns s;
    testkit::Scenario sc = graphic(s);
    ::mkdir(s.file("real").c_str(), 0700);
    ASSERT_EQ(::symlink(s.file("real").c_str(), s.file("link").c_str()), 0);
    sc.env["TMPDIR"] = s.file("link");
    EXPECT_EQ(dirOf(testkit::runScenario(sc, [] { return dirOf(gvx::answerFile()); }).value), s.file("real"));
}

namespace {

// Waits up to ten seconds for a path to go away.
bool goneWithin10s(std::string const &path) {
    for (int i = 0; i < 200; ++i) {
        if (!testkit::fileExists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

// A caller killed while an answer is in the directory, or while the dialog
// that will write one is still open: the answer does not stay on disk.
TEST(PrivateDirectory, KilledCallerLeavesNoAnswer) {
    struct Case {
        char const *what;
        std::function<void(StandIns &)> install;
        std::function<void()> body;  // ends with the caller killed
    } const cases[] = {
        {"killed with an answer in the file", [](StandIns &) {},
         [] {
             testkit::writeFile(gvx::answerFile(), "secret");
             ::kill(::getpid(), SIGKILL);
         }},
        {"killed while the dialog is open; it answers afterwards",
         [](StandIns &s) { s.add("gdialog", {Reply{"", 0, "secret", "", "sleep 1"}}); },
         [] {
             std::thread([] {
                 std::this_thread::sleep_for(std::chrono::milliseconds(200));
                 ::kill(::getpid(), SIGKILL);
             }).detach();
             gulvex_inputBox("T", "M", nullptr);
         }},
        // The window's line writes its answer and its program's status
        // into the folder after the caller has gone.
        {"killed while a terminal window is open; its line ends afterwards",
         [](StandIns &s) {
             s.add("dialog", {Reply{"Version: 1.3-20230209\n", 0, "", "--version"}, Reply{"", 0, "secret", "", "sleep 1"}});
             Reply window;
             window.script = "while [ \"$1\" != -e ]; do shift; done\n"
                             "bash -c \"$(printf %s \"$4\" | sed 's#/dev/tty#/dev/null#g')\" </dev/null >/dev/null 2>&1";
             s.add("xterm", {window}).real("bash");
         },
         [] {
             gulvex_allowCursesDialogs = 1;
             std::thread([] {
                 std::this_thread::sleep_for(std::chrono::milliseconds(200));
                 ::kill(::getpid(), SIGKILL);
             }).detach();
             gulvex_inputBox("T", "M", "D");
         }},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        StandIns s;
        c.install(s);
        std::string const record = s.file("dir");
        testkit::Scenario sc = graphic(s);
        sc.expectedSignal = SIGKILL;
        auto const o = testkit::runScenario(sc, [&] {
            testkit::writeFile(record, dirOf(gvx::answerFile()));
            c.body();
            return std::string("not killed");
        });
        EXPECT_EQ(o.exitCode, -1) << o.value;
        std::string const dir = testkit::readFile(record);
        ASSERT_EQ(dir.rfind(s.file("tmp") + "/gulvex-", 0), 0u) << dir;
        EXPECT_TRUE(goneWithin10s(dir)) << "left: " << testkit::readFile(dir + "/gulvex.txt")
                                        << testkit::readFile(dir + "/gulvex0.txt")
                                        << testkit::readFile(dir + "/gulvex-status.txt");
    }
}

// The status a terminal window's line leaves: read only from a regular file
// of the user at its path (a link there is not followed, its target keeps
// what it held), only when it is a status ("0" to "255" and a line feed),
// and wiped once taken.
TEST(PrivateDirectory, WindowStatusIsTakenOnlyFromItsOwnFile) {
    struct Case {
        char const *name;
        char const *content;  // the file's content; null: a link to a file holding "3\n"
        char const *taken;
    } const cases[] = {
        {"a status", "3\n", "3"},
        {"a signal's status", "137\n", "137"},
        {"Cancel", "1\n", "1"},
        {"a number too big", "256\n", "none"},
        {"no line feed", "3", "none"},
        {"not a number", "x\n", "none"},
        {"empty", "", "none"},
        {"two lines", "1\n2\n", "none"},
        {"a link", nullptr, "none"},
    };
    for (Case const &c : cases) {
        StandIns s;
        std::string const target = s.file("target");
        testkit::writeFile(target, "3\n");
        auto const o = testkit::runScenario(graphic(s), [&] {
            std::string const &path = gvx::statusFile();
            if (c.content) testkit::writeFile(path, c.content);
            else if (::symlink(target.c_str(), path.c_str()) != 0) return std::string("could not plant");
            std::optional<int> const status = gvx::takeWindowStatus();
            std::string out = status ? std::to_string(*status) : "none";
            struct stat info {};
            if (::lstat(path.c_str(), &info) == 0) out += " (left)";
            return out + " " + (gvx::takeWindowStatus() ? "again" : "once");
        });
        EXPECT_EQ(o.value, std::string(c.taken) + " once") << c.name;
        EXPECT_EQ(testkit::readFile(target), "3\n") << c.name;
    }
}

// A status that stands in the folder when a call starts (left by the user's
// own program) is not the call's: a row outside any window, whose program
// answered, still says Ok.
TEST(PrivateDirectory, StatusLeftBeforeACallIsNotItsOwn) {
    StandIns s;
    s.add("gdialog", {Reply{"", 0, "typed"}});
    auto const o = testkit::runScenario(graphic(s), [&] {
        testkit::writeFile(gvx::statusFile(), "3\n");
        std::string const answer = testkit::orNull(gulvex_inputBox("T", "M", "D"));
        char const *message = nullptr;
        return answer + " " + std::to_string(gulvex_lastError(&message));
    });
    EXPECT_EQ(o.value, "typed 0");
}
