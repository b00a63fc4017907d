#include "core/tempfiles.hpp"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace gvx {
namespace {

struct PrivateDir {
    std::string dir;
    std::string file;
    std::string file0;
    pid_t owner = 0;
};

PrivateDir *state = nullptr;

// TMPDIR is used only when it is an absolute path of plain characters, since
// the path is written into shell command lines unquoted.
std::string baseDirectory() {
    char const *tmp = std::getenv("TMPDIR");
    if (tmp == nullptr || tmp[0] != '/') return "/tmp";
    for (char const *p = tmp; *p; ++p) {
        unsigned char const c = static_cast<unsigned char>(*p);
        bool const plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::strchr("/._+-", c) != nullptr;
        if (!plain) return "/tmp";
    }
    std::string base(tmp);
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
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
    std::string pattern = baseDirectory() + "/gulvex-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        // No usable temporary directory: the commands that need one fail,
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
    return *state;
}

}  // namespace

std::string const &answerFile() { return privateDir().file; }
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
