#include "core/tempfiles.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gvx {
namespace {

struct PrivateDir {
    std::string dir;
    std::string file;
    std::string file0;
    pid_t owner = 0;
    int watchdog = -1;  // the write end of the watchdog's pipe
};

PrivateDir *state = nullptr;

// The path is written into shell command lines unquoted: only absolute
// paths of plain characters will do.
bool plainPath(std::string const &path) {
    if (path.empty() || path[0] != '/') return false;
    for (char const ch : path) {
        unsigned char const c = static_cast<unsigned char>(ch);
        bool const plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::strchr("/._+-", c) != nullptr;
        if (!plain) return false;
    }
    return true;
}

// Nobody but this user and root can change what the folder's path leads
// to: the folder and every folder above it belong to one of them, and each
// that others may write to has the sticky bit (they cannot move away or
// replace what is not theirs).
bool chainIsSafe(std::string const &canonical) {
    uid_t const me = ::geteuid();
    std::string path = canonical;
    for (;;) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
        if (info.st_uid != me && info.st_uid != 0) return false;
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) && !(info.st_mode & S_ISVTX)) return false;
        if (path == "/") return true;
        std::size_t const slash = path.rfind('/');
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

// The folder a variable names, as its canonical path, when it is a plain
// path whose chain is safe; "" otherwise.  With `ownerOnly` it must also be
// this user's own and closed to everyone else (mode 0700).
std::string safeFolder(char const *variable, bool ownerOnly) {
    char const *value = std::getenv(variable);
    if (value == nullptr || value[0] != '/') return "";
    char *resolved = ::realpath(value, nullptr);
    if (!resolved) return "";
    std::string const canonical(resolved);
    std::free(resolved);
    if (!plainPath(canonical) || !chainIsSafe(canonical)) return "";
    struct stat info {};
    if (::stat(canonical.c_str(), &info) != 0) return "";
    bool const own = info.st_uid == ::geteuid();
    if (ownerOnly && (!own || (info.st_mode & 077) != 0)) return "";
    // Not this user's: only a shared folder with the sticky bit (/var/tmp).
    if (!own && !(info.st_mode & S_ISVTX)) return "";
    return canonical;
}

// XDG_RUNTIME_DIR when it is this user's private folder (a memory file
// system on most systems, emptied at logout); then TMPDIR; then /tmp; ""
// when none of them is safe.
std::string baseDirectory() {
    std::string base = safeFolder("XDG_RUNTIME_DIR", true);
    if (base.empty()) base = safeFolder("TMPDIR", false);
    if (base.empty() && chainIsSafe("/tmp")) base = "/tmp";
    return base;
}

// Overwrites a regular file (not following a link) with "A" and removes it,
// with system calls only: the watchdog below runs in a child forked from a
// process that may have other threads.
char gFiller[512];

void wipeWithSystemCalls(char const *path) {
    int const fd = ::open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
            for (off_t left = opened.st_size; left > 0;) {
                std::size_t const n = left < 512 ? static_cast<std::size_t>(left) : 512;
                ssize_t const written = ::write(fd, gFiller, n);
                if (written <= 0) break;
                left -= written;
            }
            ::fsync(fd);
        }
        ::close(fd);
    }
    ::unlink(path);
}

void closeAllBut(int keep) {
    struct rlimit limit {};
    long top = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                   ? static_cast<long>(limit.rlim_cur)
                   : 4096;
    if (top > 65536) top = 65536;
    for (int fd = 3; fd < top; ++fd)
        if (fd != keep) ::close(fd);
}

// A process that wipes and removes the answer files and the directory when
// this process has ended, however it ended (a kill included), and with it
// every program it started: the write end of its pipe stays open in this
// process and is handed on to every command (it is not close-on-exec), so
// the watchdog reads the end of the pipe only when the last of them is
// gone.  A terminal window left open by a killed caller can still write
// its answer; that answer is wiped as soon as the window closes, and the
// directory's name is never free for another user in between.
void startWatchdog(PrivateDir &d) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    std::memset(gFiller, 'A', sizeof gFiller);
    char const *const file = d.file.c_str();
    char const *const file0 = d.file0.c_str();
    char const *const dir = d.dir.c_str();
    pid_t const middle = ::fork();
    if (middle == 0) {
        if (::fork() != 0) ::_exit(0);
        // The watchdog: its own session (a terminal's interrupt for the
        // caller's group does not reach it), nothing open but its pipe.
        ::setsid();
        ::close(ends[1]);
        int const null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        closeAllBut(ends[0]);
        ::signal(SIGHUP, SIG_IGN);
        ::signal(SIGINT, SIG_IGN);
        ::signal(SIGQUIT, SIG_IGN);
        ::signal(SIGPIPE, SIG_IGN);
        for (char byte;;) {
            ssize_t const n = ::read(ends[0], &byte, 1);
            if (n == 0 || (n < 0 && errno != EINTR)) break;
        }
        wipeWithSystemCalls(file);
        wipeWithSystemCalls(file0);
        ::rmdir(dir);
        ::_exit(0);
    }
    ::close(ends[0]);
    if (middle < 0) {
        ::close(ends[1]);
        return;
    }
    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {}
    // ends[1] stays open for the life of the process.
    d.watchdog = ends[1];
}

void removeAtExit() {
    if (!state || state->owner != ::getpid()) return;
    wipeAndRemove(state->file);
    wipeAndRemove(state->file0);
    ::rmdir(state->dir.c_str());
}

PrivateDir &privateDir() {
    if (state) return *state;
    state = new PrivateDir;  // kept for the life of the process
    std::string const base = baseDirectory();
    std::string pattern = base + "/gulvex-XXXXXX";
    struct stat made {};
    if (base.empty() || ::mkdtemp(pattern.data()) == nullptr || ::lstat(pattern.c_str(), &made) != 0 ||
        !S_ISDIR(made.st_mode) || made.st_uid != ::geteuid()) {
        // No safe temporary directory: the commands that need one fail,
        // and their dialogs answer as cancelled.
        pattern = "/nonexistent/gulvex-unavailable";
    } else {
        ::chmod(pattern.c_str(), 0700);
        state->owner = ::getpid();
        std::atexit(removeAtExit);
    }
    state->dir = pattern;
    state->file = pattern + "/gulvex.txt";
    state->file0 = pattern + "/gulvex0.txt";
    if (state->owner) startWatchdog(*state);
    return *state;
}

}  // namespace

std::string const &answerFile() { return privateDir().file; }
int watchdogDescriptor() { return state ? state->watchdog : -1; }
std::string const &answerFile0() { return privateDir().file0; }

void wipeAndRemove(std::string const &path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return;
    if (S_ISREG(info.st_mode)) {
        int const fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            struct stat opened {};
            if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
                std::string const filler(4096, 'A');
                for (off_t left = opened.st_size; left > 0;) {
                    std::size_t const n = left < 4096 ? static_cast<std::size_t>(left) : 4096;
                    ssize_t const written = ::write(fd, filler.data(), n);
                    if (written <= 0) break;
                    left -= written;
                }
                ::fsync(fd);
            }
            ::close(fd);
        }
    }
    ::unlink(path.c_str());
}

// Before the private directory exists nothing can stand at the answer
// paths (its name is new and random), so there is nothing to wipe and no
// reason to create it: a command that never uses the files costs no
// directory made now and removed at exit.
void wipeAnswerFiles() {
    if (!state) return;
    wipeAndRemove(state->file);
    wipeAndRemove(state->file0);
}

}  // namespace gvx
