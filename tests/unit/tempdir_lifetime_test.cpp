// The private directory stays the process's own for as long as it is used:
// standard descriptors closed before the first call, a fork (the parent
// ending first, or both asking at once), a daemon closing its descriptors,
// the watchdog killed, the folder removed or changed under the process, and
// another user making its name again.  Each case asks through a real dialog
// path (gdialog's answer on standard error goes through the answer file)
// and checks the exact answer and the folder the answer went through.
#include "core/tempfiles.hpp"
#include "gulvex.h"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using testkit::Reply;
using testkit::StandIns;

namespace {

using Clock = std::chrono::steady_clock;

std::string dirOf(std::string const &path) { return path.substr(0, path.rfind('/')); }

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The input box answered by gdialog, which writes "typed" (or what the
// script prints) on standard error, and standard error goes to the answer
// file.
testkit::Scenario graphic(StandIns &s, std::string const &script = "") {
    Reply r{"", 0, script.empty() ? "typed" : ""};
    r.script = script;
    s.add("gdialog", {r});
    testkit::Scenario sc;
    sc.env = {{"PATH", s.path()},          {"DISPLAY", ":99"},         {"SSH_TTY", std::nullopt},
              {"TMPDIR", s.file("tmp")},   {"GVX_TEST_SYSNAME", std::nullopt},
              {"XDG_SESSION_DESKTOP", std::nullopt}, {"XDG_RUNTIME_DIR", std::nullopt}};
    ::mkdir(s.file("tmp").c_str(), 01777);
    ::chmod(s.file("tmp").c_str(), 01777);
    return sc;
}

std::string ask() { return testkit::orNull(gulvex_inputBox("T", "M", "D")); }

// Runs `body` in a caller that is killed (SIGKILL) once it has returned,
// and gives what it returned, which it left in a file before it died.
std::string recordOfAKilledCaller(StandIns &s, std::function<std::string()> const &body) {
    testkit::Scenario sc = graphic(s);
    sc.expectedSignal = SIGKILL;
    std::string const record = s.file("record");
    auto const o = testkit::runScenario(sc, [&] {
        testkit::writeFile(record, body());
        ::kill(::getpid(), SIGKILL);
        return std::string("not killed");
    });
    EXPECT_EQ(o.value, "") << o.value;
    return testkit::readFile(record);
}

// `n` answers, each followed by ";".
std::string askTimes(int n) {
    std::string answers;
    for (int i = 0; i < n; ++i) answers += ask() + ";";
    return answers;
}

// "private" for a folder of this user with mode 0700, else what it is.
std::string folderState(std::string const &dir) {
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0) return "missing";
    if (!S_ISDIR(info.st_mode)) return "not a folder";
    if (info.st_uid != ::geteuid()) return "owned by " + std::to_string(info.st_uid);
    if ((info.st_mode & 07777) != 0700) {
        char mode[16];
        std::snprintf(mode, sizeof mode, "mode %o", static_cast<unsigned>(info.st_mode & 07777));
        return mode;
    }
    return "private";
}

// The folder the answers go through now, as "private" or what it is.
std::string currentFolder() { return folderState(dirOf(gvx::answerFile())); }

// The descriptors open in this process.
std::set<int> openDescriptors() {
    std::set<int> fds;
    if (DIR *d = ::opendir("/proc/self/fd")) {
        int const own = ::dirfd(d);
        while (dirent *e = ::readdir(d))
            if (e->d_name[0] != '.' && std::atoi(e->d_name) != own) fds.insert(std::atoi(e->d_name));
        ::closedir(d);
    }
    return fds;
}

bool goneWithin10s(std::string const &path) {
    for (int i = 0; i < 200; ++i) {
        if (!testkit::fileExists(path)) return true;
        pause(50);
    }
    return false;
}

int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The pid of another process that has the watchdog's pipe open (the
// watchdog), 0 when there is none.
pid_t watchdogPid() {
    struct stat pipe {};
    if (::fstat(gvx::watchdogDescriptor(), &pipe) != 0) return 0;
    std::string const wanted = "pipe:[" + std::to_string(pipe.st_ino) + "]";
    pid_t found = 0;
    DIR *proc = ::opendir("/proc");
    while (proc && !found) {
        dirent *e = ::readdir(proc);
        if (!e) break;
        pid_t const pid = std::atoi(e->d_name);
        if (pid <= 0 || pid == ::getpid()) continue;
        std::string const fdDir = "/proc/" + std::string(e->d_name) + "/fd";
        if (DIR *fds = ::opendir(fdDir.c_str())) {
            while (dirent *f = ::readdir(fds)) {
                char target[64] = {};
                if (::readlink((fdDir + "/" + f->d_name).c_str(), target, sizeof target - 1) > 0 && wanted == target)
                    found = pid;
            }
            ::closedir(fds);
        }
    }
    if (proc) ::closedir(proc);
    return found;
}

// The numbers of the signals in a mask of /proc/<pid>/status ("SigBlk:"
// and the like, in hexadecimal), each followed by a blank; those the C
// library keeps for its threads (32 up to SIGRTMIN) are left out.
std::string signalsIn(std::string const &status, std::string const &field) {
    std::size_t const at = status.find("\n" + field + ":");
    if (at == std::string::npos) return "no " + field;
    unsigned long long const mask = std::strtoull(status.c_str() + at + field.size() + 2, nullptr, 16);
    std::string out;
    for (int n = 1; n <= 64; ++n)
        if ((n < 32 || n >= SIGRTMIN) && (mask >> (n - 1) & 1)) out += std::to_string(n) + " ";
    return out;
}

}  // namespace

// With descriptor 0, 1 or 2 closed when the folder is made (or all three),
// the watchdog's pipe once took that number, the watchdog's own /dev/null replaced it and
// the watchdog removed the folder at once.
TEST(PrivateDirectory, StandardDescriptorClosedAtTheFirstCall) {
    std::vector<std::vector<int>> const closedSets = {{0}, {1}, {2}, {0, 1, 2}};
    for (std::vector<int> const &closed : closedSets) {
        std::string what = "closed:";
        for (int fd : closed) what += " " + std::to_string(fd);
        SCOPED_TRACE(what);
        StandIns s;
        testkit::Scenario sc = graphic(s, "sleep 0.1; printf typed >&2; exit 0");
        auto const o = testkit::runScenario(sc, [&] {
            for (int fd : closed) ::close(fd);
            std::string const answers = askTimes(3);
            pause(100);
            int const watchdog = gvx::watchdogDescriptor();
            return dirOf(gvx::answerFile()) + "|" + answers + "|" + currentFolder() + "|" +
                   (watchdog > 2 ? "watched above 2" : "descriptor " + std::to_string(watchdog));
        });
        std::string const dir = o.value.substr(0, o.value.find('|'));
        EXPECT_EQ(o.value.substr(dir.size()), "|typed;typed;typed;|private|watched above 2");
        EXPECT_TRUE(goneWithin10s(dir)) << "left at exit";
    }
}

// A child forked after the folder was made asks on after its parent has
// ended: the parent's exit removed the folder the child still used.  The
// child has a folder of its own, which goes when the child ends.
TEST(PrivateDirectory, ForkedChildAsksAfterTheParentHasEnded) {
    StandIns s;
    testkit::Scenario sc = graphic(s);
    auto const o = testkit::runScenario(sc, [&] {
        std::string const first = ask();
        std::string const parentDir = dirOf(gvx::answerFile());
        std::fflush(nullptr);
        pid_t const parent = ::getpid();
        if (::fork() == 0) {
            while (::getppid() == parent) pause(10);  // the parent has ended, its exit handlers have run
            std::string const answers = askTimes(3);
            std::string const dir = dirOf(gvx::answerFile());
            std::string const report = dir + "|" + answers + "|" + currentFolder() + "|" +
                                       (dir == parentDir ? "the parent's folder" : "its own folder");
            testkit::writeAll(1, report);  // the scenario reads until the child is done too
            std::exit(0);
        }
        return parentDir + "|" + first;
    });
    std::string const parentDir = o.value.substr(0, o.value.find('|'));
    EXPECT_EQ(o.value.substr(parentDir.size()), "|typed");
    std::string const childDir = o.output.substr(0, o.output.find('|'));
    EXPECT_EQ(o.output.substr(childDir.size()), "|typed;typed;typed;|private|its own folder");
    EXPECT_TRUE(goneWithin10s(childDir)) << "the child's folder is left";
    EXPECT_TRUE(goneWithin10s(parentDir)) << "the parent's folder is left";
}

// Parent and child ask at the same time after a fork: in one folder each
// wiped the other's answer before it was read.
TEST(PrivateDirectory, ForkedParentAndChildAskAtTheSameTime) {
    StandIns s;
    // The programs take a moment, so that the two processes overlap.
    testkit::Scenario sc = graphic(s, "sleep 0.01; printf %s \"$ASKER\" >&2; exit 0");
    sc.env["ASKER"] = "parent";
    auto calls = [](std::string const &mine) {
        std::string report = dirOf(gvx::answerFile()) + "|";
        for (int i = 0; i < 40; ++i) {
            std::string const answer = ask();
            if (answer != mine) report += "read [" + answer + "] ";
        }
        return report + "|" + currentFolder();
    };
    auto const o = testkit::runScenario(sc, [&] {
        std::string const first = ask();
        int fds[2];
        if (::pipe(fds) != 0) return std::string("pipe");
        std::fflush(nullptr);
        pid_t const child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            ::setenv("ASKER", "child", 1);
            testkit::writeAll(fds[1], calls("child"));
            ::close(fds[1]);
            std::exit(0);
        }
        ::close(fds[1]);
        std::string const mine = calls("parent");
        std::string theirs;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) theirs.append(buffer, std::size_t(n));
        ::close(fds[0]);
        return first + "\n" + mine + "\n" + theirs + "\n" + std::to_string(reap(child));
    });
    std::size_t const a = o.value.find('\n') + 1, b = o.value.find('\n', a) + 1;
    std::string const parentDir = o.value.substr(a, o.value.find('|', a) - a);
    std::string const childDir = o.value.substr(b, o.value.find('|', b) - b);
    EXPECT_NE(parentDir, childDir);
    EXPECT_EQ(o.value, "parent\n" + parentDir + "||private\n" + childDir + "||private\n0");
}

// A daemon closes every descriptor above 2 (the watchdog's pipe with them),
// and may open files of its own under the same numbers: the folder whose
// watchdog saw the end of its pipe was removed under the next call.
TEST(PrivateDirectory, DaemonClosesEveryDescriptorAboveTwo) {
    StandIns s;
    testkit::Scenario sc = graphic(s);
    auto const o = testkit::runScenario(sc, [&] {
        std::set<int> const harness = openDescriptors();  // the scenario's own, kept
        std::string const first = ask();
        std::string const oldDir = dirOf(gvx::answerFile());
        for (int fd : openDescriptors())
            if (fd > 2 && !harness.count(fd)) ::close(fd);
        pause(200);  // time for a watchdog to act
        std::vector<int> mine;
        for (int i = 0; i < 16; ++i) mine.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        std::string const answers = askTimes(3);
        std::string const dir = dirOf(gvx::answerFile());
        std::string kept = "its files kept";
        struct stat null {}, info {};
        ::stat("/dev/null", &null);
        for (int fd : mine) {
            if (::fstat(fd, &info) != 0 || info.st_rdev != null.st_rdev) kept = "a file of its own closed";
            ::close(fd);
        }
        return first + "|" + answers + "|" + currentFolder() + "|" + kept + "|" +
               (dir == oldDir ? "the old folder" : "a new folder") + "|" + dir;
    });
    std::string const dir = o.value.substr(o.value.rfind('|') + 1);
    EXPECT_EQ(o.value, "typed|typed;typed;typed;|private|its files kept|a new folder|" + dir);
    EXPECT_TRUE(goneWithin10s(dir));
}

// The watchdog killed (by a person, the out-of-memory killer): nothing would
// clear the folder if the caller were killed next.  The next call makes a
// new folder with a new watchdog, and clears the old one itself.
TEST(PrivateDirectory, KilledWatchdogIsReplaced) {
    StandIns s;
    std::string const r = recordOfAKilledCaller(s, [] {
        std::string const first = ask();
        std::string const oldDir = dirOf(gvx::answerFile());
        pid_t const watchdog = watchdogPid();
        if (watchdog <= 0 || ::kill(watchdog, SIGKILL) != 0) return std::string("no watchdog found");
        while (::kill(watchdog, 0) == 0) pause(10);
        std::string const answers = askTimes(2);
        std::string const dir = dirOf(gvx::answerFile());
        return oldDir + "\n" + dir + "\n" + first + "|" + answers + "|" + currentFolder() + "|" +
               (watchdogPid() > 0 ? "watched" : "unwatched");
    });
    ASSERT_EQ(std::count(r.begin(), r.end(), '\n'), 2) << r;
    std::string const oldDir = r.substr(0, r.find('\n'));
    std::string const rest = r.substr(oldDir.size() + 1);
    std::string const dir = rest.substr(0, rest.find('\n'));
    EXPECT_NE(dir, oldDir);
    EXPECT_EQ(rest.substr(dir.size()), "\ntyped|typed;typed;|private|watched");
    EXPECT_FALSE(testkit::fileExists(oldDir)) << "the old folder is left";
    EXPECT_TRUE(goneWithin10s(dir)) << "the new folder outlived its killed caller";
}

// The folder removed or changed between two calls (a cleaner of /tmp, a
// program of the user's, a change of owner): the next call never writes
// into what stands at the name now, and has a private folder again.
TEST(PrivateDirectory, FolderChangedUnderTheProcessIsReplaced) {
    struct Case {
        char const *what;
        std::function<void(std::string const &dir)> change;
        bool keptAtTheName;  // what stands at the name is not the library's to remove
        bool needsRoot;
    } const cases[] = {
        {"removed", [](std::string const &d) { ::rmdir(d.c_str()); }, false},
        {"its group may write", [](std::string const &d) { ::chmod(d.c_str(), 0770); }, false},
        {"others may read", [](std::string const &d) { ::chmod(d.c_str(), 0705); }, false},
        {"given to another user", [](std::string const &d) { if (::chown(d.c_str(), 65534, 65534) != 0) {} }, false,
         true},
        {"replaced by another folder of the user",
         [](std::string const &d) {
             ::rename(d.c_str(), (d + ".old").c_str());
             ::mkdir(d.c_str(), 0700);
         },
         true},
        {"replaced by a link to another folder of the user",
         [](std::string const &d) {
             ::rename(d.c_str(), (d + ".old").c_str());
             ::mkdir((d + ".other").c_str(), 0700);
             if (::symlink((d + ".other").c_str(), d.c_str()) != 0) {}
         },
         true},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) continue;  // needs a second owner
        StandIns s;
        testkit::Scenario sc = graphic(s);
        auto const o = testkit::runScenario(sc, [&] {
            std::string const first = ask();
            std::string const oldDir = dirOf(gvx::answerFile());
            c.change(oldDir);
            std::string const answers = askTimes(2);
            std::string const dir = dirOf(gvx::answerFile());
            std::string written;
            for (std::string const &name : testkit::directoryEntries(oldDir)) written += name + " ";
            return oldDir + "|" + first + "|" + answers + "|" + currentFolder() + "|" +
                   (dir == oldDir ? "same name" : "new name") + "|[" + written + "]";
        });
        std::string const oldDir = o.value.substr(0, o.value.find('|'));
        EXPECT_EQ(o.value.substr(oldDir.size()), "|typed|typed;typed;|private|new name|[]");
        // The old folder was cleared by its watchdog, what replaced it left.
        EXPECT_EQ(testkit::fileExists(oldDir), c.keptAtTheName);
    }
}

// The folder gone (under /tmp), another user makes its name again, open to
// all, and plants links to a file of the victim at the answer paths while
// reading whatever lands there: the victim's next answers once went into
// that folder, read back the linked file as an answer and overwrote it.
TEST(PrivateDirectory, AnotherUserMakingTheNameAgainGetsNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a second user";
    StandIns s;
    testkit::Scenario sc = graphic(s);
    sc.env["TMPDIR"] = std::nullopt;  // the shared /tmp, where the other user can go
    std::string const victim = s.file("victim");
    testkit::writeFile(victim, "victim", 0666);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    auto const o = testkit::runScenario(sc, [&] {
        ::close(report[0]);
        std::string const first = ask();
        std::string const oldDir = dirOf(gvx::answerFile());
        // A cleaner of /tmp removes the folder.
        gvx::wipeAnswerFiles();
        ::rmdir(oldDir.c_str());
        int ready[2];
        if (::pipe(ready) != 0) return std::string("pipe");
        pid_t const planter = ::fork();
        if (planter == 0) {
            ::close(ready[0]);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            ::umask(0);
            if (::mkdir(oldDir.c_str(), 0777) != 0) ::_exit(4);
            ::close(ready[1]);
            long read = 0;
            for (auto const end = Clock::now() + std::chrono::milliseconds(1500); Clock::now() < end;) {
                for (char const *name : {"/gulvex.txt", "/gulvex0.txt"}) {
                    std::string const path = oldDir + name;
                    struct stat info {};
                    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && !testkit::readFile(path).empty())
                        ++read;
                    ::unlink(path.c_str());
                    if (::symlink(victim.c_str(), path.c_str()) != 0) {}
                }
            }
            testkit::writeAll(report[1], std::to_string(read));
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte;
        while (::read(ready[0], &byte, 1) < 0 && errno == EINTR) {}  // the name is made again
        ::close(ready[0]);
        std::string answers;
        for (auto const end = Clock::now() + std::chrono::seconds(1); Clock::now() < end;) {
            std::string const answer = ask();
            if (answer != "typed") answers += "[" + answer + "] ";
        }
        std::string const dir = dirOf(gvx::answerFile());
        int const status = reap(planter);
        ::close(report[1]);
        return first + "|" + answers + "|" + currentFolder() + "|" + (dir == oldDir ? "same name" : "new name") +
               "|" + std::to_string(status);
    });
    ::close(report[1]);
    char read[32] = {};
    ssize_t const n = ::read(report[0], read, sizeof read - 1);
    ::close(report[0]);
    EXPECT_EQ(o.value, "typed||private|new name|0");
    EXPECT_EQ(std::string(read, n > 0 ? std::size_t(n) : 0), "0") << "answers read by the other user";
    EXPECT_EQ(testkit::readFile(victim), "victim");
}

// A file of another user at an answer path (a hard link that only root or
// a careless program could make) is unlinked, never overwritten: before a
// call, and by the watchdog after the caller is killed.
TEST(PrivateDirectory, AFileOfAnotherUserAtAnAnswerPathIsNotWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a second user";
    for (bool const killed : {false, true}) {
        SCOPED_TRACE(killed ? "the watchdog's wipe" : "the wipe before a call");
        StandIns s;
        testkit::Scenario sc = graphic(s);
        if (killed) sc.expectedSignal = SIGKILL;
        std::string const victim = s.file("victim");
        testkit::writeFile(victim, "victim", 0666);
        ASSERT_EQ(::chown(victim.c_str(), 65534, 65534), 0);
        std::string const record = s.file("record");
        auto const o = testkit::runScenario(sc, [&] {
            if (::link(victim.c_str(), gvx::answerFile0().c_str()) != 0) return std::string("no link");
            testkit::writeFile(record, dirOf(gvx::answerFile()));
            if (killed) ::kill(::getpid(), SIGKILL);
            std::string const answer = ask();
            return answer + "|" + (testkit::fileExists(gvx::answerFile0()) ? "link kept" : "link removed");
        });
        if (!killed) {
            EXPECT_EQ(o.value, "typed|link removed");
        }
        EXPECT_TRUE(goneWithin10s(testkit::readFile(record)));
        EXPECT_EQ(testkit::readFile(victim), "victim");
    }
}

// What the process code hands on to the programs it starts.
TEST(PrivateDirectory, WatchdogDescriptor) {
    StandIns s;
    auto const o = testkit::runScenario(graphic(s), [] {
        std::string r = std::to_string(gvx::watchdogDescriptor()) + "|";
        std::string const answer = ask();
        int const fd = gvx::watchdogDescriptor();
        struct stat info {};
        bool const pipe = ::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
        int const flags = ::fcntl(fd, F_GETFD);
        r += answer + "|" + (fd > 2 ? "above 2" : "below 3") + "|" + (pipe ? "pipe" : "no pipe") + "|" +
             (flags >= 0 && !(flags & FD_CLOEXEC) ? "inherited" : "close-on-exec");
        int fds[2];
        if (::pipe(fds) != 0) return std::string("pipe");
        std::fflush(nullptr);
        if (::fork() == 0) {
            // A forked child: no folder of its own yet; then its own pipe,
            // and the parent's dropped.
            std::string c = std::to_string(gvx::watchdogDescriptor()) + "|";
            c += ask() + "|";
            struct stat now {}, inherited {};
            int const own = gvx::watchdogDescriptor();
            bool const other = ::fstat(own, &now) == 0 && now.st_ino != info.st_ino;
            bool const kept = ::fstat(fd, &inherited) == 0 && inherited.st_ino == info.st_ino;
            c += std::string(other ? "own pipe" : "parent's pipe") + "|" + (kept ? "parent's kept" : "parent's dropped");
            testkit::writeAll(fds[1], c);
            std::exit(0);
        }
        ::close(fds[1]);
        char buffer[256] = {};
        ssize_t const n = ::read(fds[0], buffer, sizeof buffer - 1);
        ::close(fds[0]);
        ::wait(nullptr);
        return r + "\n" + std::string(buffer, n > 0 ? std::size_t(n) : 0);
    });
    EXPECT_EQ(o.value, "-1|typed|above 2|pipe|inherited\n-1|typed|own pipe|parent's dropped");
}

// The watchdog is a process of its own: in a session of its own (a
// terminal's interrupt or hangup for the caller does not reach it), no child
// of the caller's, holding nothing of the caller's but its pipe and the
// folder (not even a descriptor above a limit the caller lowered after
// opening it), with none of the caller's handlers and the caller's signal
// mask, even when its folder is made on a handle's thread, which blocks
// every signal for itself.
char const kSettledWatchdog[] = "0:null 1:null 2:null 3:pipe 4:folder |own session|not its leader|not the caller's "
                                "child|caught |ignored 1 2 3 12 13 |blocked 15 ";

TEST(PrivateDirectory, TheWatchdogHoldsNothingOfTheCallers) {
    StandIns s;
    auto const o = testkit::runScenario(graphic(s), [] {
        int ends[2];
        if (::pipe(ends) != 0) return std::string("pipe");
        int const held[] = {::open("/etc/passwd", O_RDONLY), ends[0], ends[1]};
        int const at[] = {20, 21, 200};
        for (int i = 0; i < 3; ++i)
            if (held[i] < 0 || ::dup2(held[i], at[i]) != at[i]) return std::string("dup2");
        struct rlimit limit {};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 100;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("setrlimit");
        std::signal(SIGUSR1, [](int) {});
        std::signal(SIGUSR2, SIG_IGN);
        sigset_t mask;
        sigemptyset(&mask);
        sigaddset(&mask, SIGTERM);
        ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
        gulvex_handle *const h = gulvex_startInputBox("T", "M", "D");
        char const *text = nullptr;
        gulvex_handleTake(h, nullptr, &text, nullptr, nullptr);
        std::string r = testkit::orNull(text) + "|";
        gulvex_handleFree(h);
        pid_t const watchdog = watchdogPid();
        if (watchdog <= 0) return r + "no watchdog";
        struct stat pipe {};
        ::fstat(gvx::watchdogDescriptor(), &pipe);
        std::string const dir = dirOf(gvx::answerFile());
        // What the watchdog holds and how it takes signals, once it has set
        // itself up (it may be found while it still holds what the fork gave it).
        auto describe = [&] {
            std::string const fdDir = "/proc/" + std::to_string(watchdog) + "/fd/";
            std::set<int> fds;
            if (DIR *d = ::opendir(fdDir.c_str())) {
                while (dirent *e = ::readdir(d))
                    if (e->d_name[0] != '.') fds.insert(std::atoi(e->d_name));
                ::closedir(d);
            }
            std::string w;
            for (int fd : fds) {
                char target[4096] = {};
                ::readlink((fdDir + std::to_string(fd)).c_str(), target, sizeof target - 1);
                std::string const t = target;
                w += std::to_string(fd) + ":" +
                     (t == "/dev/null"                                     ? "null"
                      : t == "pipe:[" + std::to_string(pipe.st_ino) + "]" ? "pipe"
                      : t == dir                                           ? "folder"
                                                                           : t) +
                     " ";
            }
            std::string const status = testkit::readFile("/proc/" + std::to_string(watchdog) + "/status");
            std::size_t const p = status.find("\nPPid:");
            pid_t const parent = p == std::string::npos ? 0 : std::atoi(status.c_str() + p + 7);
            pid_t const session = ::getsid(watchdog);
            w += std::string("|") + (session != ::getsid(0) ? "own session" : "the caller's session") + "|" +
                 (session == watchdog ? "its leader" : "not its leader") + "|" +
                 (parent == ::getpid() ? "the caller's child" : "not the caller's child") + "|";
            w += "caught " + signalsIn(status, "SigCgt") + "|ignored " + signalsIn(status, "SigIgn") + "|blocked " +
                 signalsIn(status, "SigBlk");
            return w;
        };
        std::string seen = describe();
        for (int i = 0; i < 100 && seen != kSettledWatchdog; ++i) {
            pause(20);
            seen = describe();
        }
        r += seen;
        return r;
    });
    EXPECT_EQ(o.value, std::string("typed|") + kSettledWatchdog);
}

// A caller that ignores SIGCHLD, or reaps every child in its own handler,
// never gets the status of the process the watchdog is started through:
// the watchdog is there all the same, and clears the folder once the
// caller is killed.
TEST(PrivateDirectory, TheWatchdogOfACallerThatIgnoresOrReapsItsChildren) {
    struct Case {
        char const *what;
        void (*setUp)();
    } const cases[] = {
        {"SIGCHLD ignored", [] { std::signal(SIGCHLD, SIG_IGN); }},
        {"every child reaped by the caller's handler",
         [] {
             struct sigaction reaper {};
             reaper.sa_handler = [](int) {
                 int const saved = errno;
                 while (::waitpid(-1, nullptr, WNOHANG) > 0) {}
                 errno = saved;
             };
             sigemptyset(&reaper.sa_mask);
             reaper.sa_flags = SA_RESTART;
             ::sigaction(SIGCHLD, &reaper, nullptr);
         }},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        StandIns s;
        std::string const r = recordOfAKilledCaller(s, [&] {
            c.setUp();
            std::string const answers = askTimes(2);
            return dirOf(gvx::answerFile()) + "\n" + answers + "|" + (watchdogPid() > 0 ? "watched" : "unwatched");
        });
        std::string const dir = r.substr(0, r.find('\n'));
        EXPECT_EQ(r.substr(dir.size()), "\ntyped;typed;|watched");
        EXPECT_TRUE(goneWithin10s(dir)) << "the folder outlived its killed caller";
    }
}
