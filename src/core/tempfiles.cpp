#include "core/tempfiles.hpp"

#include "core/process.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace gvx {
namespace {

char const kFile[] = "gulvex.txt";
char const kFile0[] = "gulvex0.txt";
char const kStatus[] = "gulvex-status.txt";
// Every file a line may leave in the folder, each wiped the same way.
char const *const kNames[] = {kFile, kFile0, kStatus};

struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
};

bool same(struct stat const &info, Identity id) { return info.st_dev == id.dev && info.st_ino == id.ino; }

struct PrivateDir {
    std::string dir;
    std::string file;
    std::string file0;
    std::string status;
    pid_t maker = 0;     // the process that made the folder; 0 while none could be made
    Identity folder;     // the folder as made
    int writeEnd = -1;   // the watchdog pipe's write end; -1 when no watchdog could be started
    Identity pipe;       // that pipe
};

PrivateDir *state = nullptr;  // kept for the life of the process
bool exitHandlerSet = false;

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

struct Filler {
    char bytes[512];
    constexpr Filler() : bytes() {
        for (char &b : bytes) b = 'A';
    }
};
constexpr Filler kFiller;

// Overwrites a regular file of this user (not following a link) with "A"
// and removes it, with system calls only: the watchdog below runs in a
// process forked from one that may have other threads.  A file of
// another user (a hard link to it) is only unlinked: writing would damage
// a file that is not the answer.
void wipeAt(int dirFd, char const *name) {
    struct stat seen {};
    if (::fstatat(dirFd, name, &seen, AT_SYMLINK_NOFOLLOW) != 0) return;
    // Only a regular file is opened: opening a device or a pipe can block or act.
    if (S_ISREG(seen.st_mode)) {
        int const fd = ::openat(dirFd, name, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            struct stat opened {};
            if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
                same(opened, {seen.st_dev, seen.st_ino})) {
                for (off_t left = opened.st_size; left > 0;) {
                    std::size_t const n = left < off_t(sizeof kFiller.bytes) ? static_cast<std::size_t>(left)
                                                                             : sizeof kFiller.bytes;
                    ssize_t const written = ::write(fd, kFiller.bytes, n);
                    if (written <= 0) break;
                    left -= written;
                }
                ::fsync(fd);
            }
            ::close(fd);
        }
    }
    ::unlinkat(dirFd, name, 0);
}

// A descriptor moved to 3 or above.  With a standard descriptor closed, a
// new pipe takes its number, and the standard descriptors are what every
// program sets for itself: the write end handed on as descriptor 3 must
// not be one of them.
int aboveStandard(int fd, bool closeOnExec) {
    if (fd < 0) return -1;
    int const moved = ::fcntl(fd, closeOnExec ? F_DUPFD_CLOEXEC : F_DUPFD, 3);
    ::close(fd);
    return moved;
}

// The folder, looked at through a descriptor of it: still the one made (a
// link or another folder put at its name does not pass), this user's and
// closed to everyone else.  The descriptor (close-on-exec), or -1.
int openFolder(PrivateDir const &d) {
    int const fd = ::open(d.dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !same(info, d.folder) || info.st_uid != ::geteuid() ||
        (info.st_mode & 07777) != 0700) {
        ::close(fd);
        return -1;
    }
    return fd;
}

enum class Watch {
    Live,  // the descriptor is the watchdog's pipe and the watchdog reads it
    Dead,  // still the pipe, but nobody reads it: the watchdog was killed
    Gone   // the descriptor was closed (and its number may be another file now)
};

Watch watch(PrivateDir const &d) {
    struct stat info {};
    if (d.writeEnd < 0 || ::fstat(d.writeEnd, &info) != 0 || !S_ISFIFO(info.st_mode) || !same(info, d.pipe))
        return Watch::Gone;
    pollfd p{d.writeEnd, 0, 0};
    if (::poll(&p, 1, 0) == 1 && (p.revents & POLLERR)) return Watch::Dead;
    return Watch::Live;
}

// The watchdog's process (a detached task): it holds the read end of its
// pipe and the folder, and the folder's path is its context.
constexpr int kWatchedPipe = kFirstTaskDescriptor;
constexpr int kHeldFolder = kFirstTaskDescriptor + 1;

void watchdog(void *context) {
    char const *const dir = static_cast<char const *>(context);
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGQUIT, SIG_IGN);
    ::signal(SIGPIPE, SIG_IGN);
    for (char byte;;) {
        ssize_t const n = ::read(kWatchedPipe, &byte, 1);
        if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    for (char const *name : kNames) wipeAt(kHeldFolder, name);
    struct stat kept {}, named {};
    if (::fstat(kHeldFolder, &kept) == 0 && ::lstat(dir, &named) == 0 && same(named, {kept.st_dev, kept.st_ino}))
        ::rmdir(dir);
}

// A process that wipes and removes the answer files and the directory when
// this process has ended, however it ended (a kill included), and with it
// every program it started: the write end of its pipe stays open in this
// process and is handed on to every command (it is not close-on-exec), so
// the watchdog reads the end of the pipe only when the last of them is
// gone.  A terminal window left open by a killed caller can still write
// its answer; that answer is wiped as soon as the window closes, and the
// directory's name is never free for another user in between.  The
// watchdog holds the folder open and clears only that folder: whatever
// stands at its name by then (another user's folder) is left alone.  It
// runs in a session of its own (a terminal's interrupt for the caller's
// group does not reach it) with nothing of the caller's open but its pipe
// and the folder.
void startWatchdog(PrivateDir &d, int folderFd) {
    int raw[2];
    if (::pipe2(raw, O_CLOEXEC) != 0) return;
    int const readEnd = raw[0];
    int const writeEnd = aboveStandard(raw[1], false);
    struct stat pipeInfo {};
    if (writeEnd < 0 || ::fstat(writeEnd, &pipeInfo) != 0) {
        for (int fd : {readEnd, writeEnd})
            if (fd >= 0) ::close(fd);
        return;
    }
    int const kept[] = {readEnd, folderFd};
    bool const started = startDetached(watchdog, const_cast<char *>(d.dir.c_str()), kept, 2);
    ::close(readEnd);
    if (!started) {
        ::close(writeEnd);
        return;
    }
    // The write end stays open for the life of the folder.
    d.writeEnd = writeEnd;
    d.pipe = {pipeInfo.st_dev, pipeInfo.st_ino};
}

void clearFolder(PrivateDir const &d, int folderFd) {
    for (char const *name : kNames) wipeAt(folderFd, name);
    ::rmdir(d.dir.c_str());
}

void removeAtExit() {
    if (!state || state->maker != ::getpid()) return;
    int const fd = openFolder(*state);
    if (fd < 0) return;
    clearFolder(*state, fd);
    ::close(fd);
}

// A new folder and its watchdog.  The folder's descriptor, or -1 when no
// safe temporary directory is found: the commands that need one then
// fail, and their dialogs answer as cancelled.
int makeFolder(PrivateDir &d) {
    d.maker = 0;
    d.writeEnd = -1;
    std::string const base = baseDirectory();
    std::string pattern = base + "/gulvex-XXXXXX";
    int fd = -1;
    struct stat made {};
    if (!base.empty() && ::mkdtemp(pattern.data()) != nullptr) {
        fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 && (::fchmod(fd, 0700) != 0 || ::fstat(fd, &made) != 0 || made.st_uid != ::geteuid())) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0) ::rmdir(pattern.c_str());
    }
    if (fd < 0) pattern = "/nonexistent/gulvex-unavailable";
    d.dir = pattern;
    d.file = pattern + "/" + kFile;
    d.file0 = pattern + "/" + kFile0;
    d.status = pattern + "/" + kStatus;
    if (fd < 0) return -1;
    d.maker = ::getpid();
    d.folder = {made.st_dev, made.st_ino};
    if (!exitHandlerSet) {
        exitHandlerSet = std::atexit(removeAtExit) == 0;
    }
    startWatchdog(d, fd);
    return fd;
}

// The folder ready for use: the one this process made, as made, with its
// watchdog watching; else a new one.  Its descriptor, or -1.
int usableFolder() {
    if (!state) state = new PrivateDir;
    PrivateDir &d = *state;
    if (d.maker == ::getpid()) {
        Watch const w = d.writeEnd < 0 ? Watch::Live : watch(d);
        int const fd = openFolder(d);
        if (w == Watch::Live && fd >= 0) return fd;
        // The folder is lost.  A killed watchdog can no longer clear it,
        // so that is done here; an old watchdog still alive clears it once
        // its pipe is closed.  A closed descriptor is left alone: its
        // number may be the caller's own file by now.
        if (w == Watch::Dead && fd >= 0) clearFolder(d, fd);
        if (fd >= 0) ::close(fd);
        if (w != Watch::Gone && d.writeEnd >= 0) ::close(d.writeEnd);
    } else if (d.maker != 0 && watch(d) != Watch::Gone) {
        // A child forked from the maker: the folder and its watchdog are
        // the parent's (removed when the parent ends, written by the
        // parent's dialogs).  Holding the parent's pipe open would keep its
        // watchdog waiting for this process too.
        ::close(d.writeEnd);
    }
    return makeFolder(d);
}

PrivateDir &privateDir() {
    int const fd = usableFolder();
    if (fd >= 0) ::close(fd);
    return *state;
}

}  // namespace

std::string const &answerFile() { return privateDir().file; }
std::string const &answerFile0() { return privateDir().file0; }
std::string const &statusFile() { return privateDir().status; }

void wipeAndRemove(std::string const &path) { wipeAt(AT_FDCWD, path.c_str()); }

// Before the private directory exists nothing can stand at the answer
// paths (its name is new and random), so there is nothing to wipe and no
// reason to create it: a command that never uses the files costs no
// directory made now and removed at exit.
void wipeAnswerFiles() {
    if (!state) return;
    int const fd = usableFolder();
    if (fd < 0) return;
    for (char const *name : kNames) wipeAt(fd, name);
    ::close(fd);
}

// The file is opened through the checked folder, without following a
// link, and read only when it is a regular file of this user: a status is
// a number of at most three digits and a line feed, anything else is no
// status.
std::optional<int> takeWindowStatus() {
    if (!state) return std::nullopt;
    int const dirFd = usableFolder();
    if (dirFd < 0) return std::nullopt;
    std::optional<int> status;
    int const fd = ::openat(dirFd, kStatus, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        struct stat info {};
        char text[8] = {};
        ssize_t const n = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
                              ? ::read(fd, text, sizeof text - 1)
                              : -1;
        ::close(fd);
        if (n >= 2 && n <= 4 && text[n - 1] == '\n') {
            int value = 0;
            bool digits = true;
            for (ssize_t i = 0; i + 1 < n; ++i) {
                if (text[i] < '0' || text[i] > '9') digits = false;
                else value = value * 10 + (text[i] - '0');
            }
            if (digits && value <= 255) status = value;
        }
    }
    wipeAt(dirFd, kStatus);
    ::close(dirFd);
    return status;
}

int watchdogDescriptor() {
    if (!state || state->maker != ::getpid() || state->writeEnd < 0) return -1;
    return watch(*state) == Watch::Live ? state->writeEnd : -1;
}

}  // namespace gvx
