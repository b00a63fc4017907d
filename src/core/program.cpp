/*
 * Looks a name up along PATH and runs the program found directly, reading the first line it
 * prints. The lookup yields a path, the environment is put together if it must differ, the child
 * is started, and one deadline then covers both the read and any wait for the exit status. The two
 * short helpers at the end reduce the collected answer to a line or to a yes or no.
 */
#include "core/program.hpp"

#include "core/interpreters.hpp"
#include "gulvex.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gvx {
namespace {

// The list the shell searches when PATH is not set at all.
constexpr char kShellDefaultPath[] = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

bool isExecutableFile(std::string const &path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    // AT_EACCESS tests with the effective user and group, as exec does; plain access(2) would use
    // the real ones.
    return ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

}  // namespace

long readRetrying(int fd, void *into, std::size_t size) {
    ssize_t n;
    while ((n = ::read(fd, into, size)) < 0 && errno == EINTR) {}
    return n;
}

std::optional<std::string> commandPath(char const *name) {
    if (!name || !*name) return std::nullopt;
    if (std::strchr(name, '/')) {
        struct stat status {};
        if (::stat(name, &status) != 0) return std::nullopt;
        return std::string(name);
    }
    char const *path = std::getenv("PATH");
    if (!path) path = kShellDefaultPath;
    for (char const *entry = path;;) {
        // strchrnul gives the closing NUL when no colon is left, so the last entry needs no
        // special case. With PATH "/a::/b" and the name "x", the loop tries "/a/x", "x" and
        // "/b/x".
        char const *const end = ::strchrnul(entry, ':');
        std::string candidate(entry, static_cast<std::size_t>(end - entry));
        if (!candidate.empty()) candidate += '/';
        candidate += name;
        if (isExecutableFile(candidate)) return candidate;
        if (*end == '\0') break;
        entry = end + 1;
    }
    return std::nullopt;
}

ProgramAnswer runProgram(std::vector<std::string> const &argv, ErrorOutput error, Status wanted,
                         std::vector<std::string> const &added, int timeoutMs) {
    reapEndedPrograms();
    ProgramAnswer answer;
    if (argv.empty()) return answer;
    // A name with a slash is not checked here: if it cannot be run, the start fails and startError
    // says why. A name not found on PATH leaves startError at 0.
    std::optional<std::string> const path =
        argv[0].find('/') != std::string::npos ? std::optional<std::string>(argv[0]) : commandPath(argv[0].c_str());
    if (!path) return answer;

    // The module search variables of the interpreters keep their absolute
    // entries only (core/interpreters.hpp).
    std::optional<std::vector<std::string>> guarded = searchPathEnvironment();
    if (!added.empty()) {
        if (!guarded) {
            guarded.emplace();
            for (char **entry = environ; entry && *entry; ++entry) guarded->push_back(*entry);
        }
        guarded->insert(guarded->end(), added.begin(), added.end());
    }
    std::vector<char *> environment;
    if (guarded) {
        // These pointers lead into the strings of `guarded`, which must not change from here until
        // the child has started.
        for (std::string const &entry : *guarded) environment.push_back(const_cast<char *>(entry.c_str()));
        environment.push_back(nullptr);
    }
    ChildOptions options;
    options.error = error;
    if (guarded) options.environment = environment.data();
    std::fflush(nullptr);
    Child child = Child::start(*path, argv, options);
    if (!child.started()) {
        answer.startError = child.startError();
        return answer;
    }
    answer.started = true;
    // Fixed once, so the wait gets only what the read left over: after a line that took 3000 of
    // 5000 ms, 2000 ms remain.
    Deadline const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    answer.firstLine = child.firstLine(deadline, answer.timedOut);
    if (answer.timedOut) {
        child.end();
    } else if (wanted == Status::NotNeeded) {
        // A probe that needs only the first line does not wait for the
        // program's teardown: it usually ends as its line arrives.
        child.release();
    } else {
        // Closed before the wait: a program with more to print then fails its write instead of
        // blocking on a full pipe until the deadline.
        child.closeOutput();
        answer.status = child.waitUntil(deadline, answer.timedOut);
    }
    if (answer.timedOut && gulvex_verbose)
        std::printf("%s did not end within %d ms: ended\n", argv[0].c_str(), timeoutMs);
    return answer;
}

std::optional<std::string> firstLineOfProgram(std::vector<std::string> const &argv, ErrorOutput error) {
    return runProgram(argv, error, Status::NotNeeded).firstLine;
}

bool programPrintsNothingAndSucceeds(std::vector<std::string> const &argv, ErrorOutput error) {
    ProgramAnswer const answer = runProgram(argv, error);
    if (!answer.started || answer.timedOut || answer.firstLine) return false;
    return !answer.status || (WIFEXITED(*answer.status) && WEXITSTATUS(*answer.status) == 0);
}

}  // namespace gvx
