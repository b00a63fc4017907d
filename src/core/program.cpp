#include "core/program.hpp"

#include "core/interpreters.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace gvx {
namespace {

// Started programs not yet reaped (a fixed table: nothing on the heap).
constexpr std::size_t kUnreapedCapacity = 16;
pid_t unreaped[kUnreapedCapacity];
std::size_t unreapedCount = 0;

// The list the shell searches when PATH is not set at all.
constexpr char kShellDefaultPath[] = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

bool isExecutableFile(std::string const &path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    return ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

// Starts `path` with `argv`; 0 or the error number posix_spawn reports.
int spawn(pid_t &pid, char const *path, std::vector<char *> const &argv, int outputFd, ErrorOutput error) {
    posix_spawn_file_actions_t actions;
    if (int const failed = ::posix_spawn_file_actions_init(&actions)) return failed;
    // The pipe's ends are close-on-exec; the duplicate on 1 is not (also
    // when the pipe already is descriptor 1, with standard output closed).
    int failed = ::posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    if (!failed && error == ErrorOutput::Discarded)
        failed = ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!failed && error == ErrorOutput::WithOutput) failed = ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The module search variables of the interpreters keep their absolute
    // entries only (core/interpreters.hpp).
    std::optional<std::vector<std::string>> const guarded = searchPathEnvironment();
    std::vector<char *> environment;
    if (guarded) {
        for (std::string const &entry : *guarded) environment.push_back(const_cast<char *>(entry.c_str()));
        environment.push_back(nullptr);
    }
    if (!failed)
        failed = ::posix_spawn(&pid, path, &actions, nullptr, argv.data(), guarded ? environment.data() : environ);
    ::posix_spawn_file_actions_destroy(&actions);
    return failed;
}

// The first line of what arrives on `fd`, read as fgets would read it into
// 1024 bytes: through its line feed, or the first 1023 bytes, or what came
// before the end; nothing when nothing came.  Plain reads into one buffer:
// no stream is set up for one short line.
std::optional<std::string> readFirstLine(int fd) {
    char line[1024];
    std::size_t length = 0;
    while (length < sizeof line - 1) {
        long const n = readRetrying(fd, line + length, sizeof line - 1 - length);
        if (n <= 0) break;
        char const *const feed = static_cast<char const *>(std::memchr(line + length, '\n', std::size_t(n)));
        length = feed ? std::size_t(feed - line) + 1 : length + std::size_t(n);
        if (feed) break;
    }
    if (length == 0) return std::nullopt;
    line[length] = '\0';
    return std::string(line);  // as fgets's text, up to a NUL byte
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

void reapEndedPrograms() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < unreapedCount; ++i) {
        int status = 0;
        pid_t got;
        while ((got = ::waitpid(unreaped[i], &status, WNOHANG)) < 0 && errno == EINTR) {}
        if (got == 0) unreaped[kept++] = unreaped[i];  // still running; one reaped elsewhere is dropped
    }
    unreapedCount = kept;
}

ProgramAnswer runProgram(std::vector<std::string> const &argv, ErrorOutput error, Status wanted) {
    reapEndedPrograms();
    ProgramAnswer answer;
    if (argv.empty()) return answer;
    std::optional<std::string> const path =
        argv[0].find('/') != std::string::npos ? std::optional<std::string>(argv[0]) : commandPath(argv[0].c_str());
    if (!path) return answer;

    std::vector<char *> args;
    for (std::string const &arg : argv) args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return answer;
    std::fflush(nullptr);
    pid_t pid = -1;
    int failed = spawn(pid, path->c_str(), args, fds[1], error);
    if (failed == ENOEXEC) {
        // A script without a "#!" line: the shell would run it itself.
        std::vector<char *> shellArgs = {const_cast<char *>("sh"), const_cast<char *>(path->c_str())};
        shellArgs.insert(shellArgs.end(), args.begin() + 1, args.end());
        failed = spawn(pid, "/bin/sh", shellArgs, fds[1], error);
    }
    ::close(fds[1]);
    if (failed) {
        ::close(fds[0]);
        return answer;
    }
    answer.started = true;
    answer.firstLine = readFirstLine(fds[0]);
    ::close(fds[0]);
    int status = 0;
    if (wanted == Status::NotNeeded && unreapedCount < kUnreapedCapacity) {
        // It usually ends as its line arrives; its teardown need not be
        // waited for.
        pid_t got;
        while ((got = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {}
        if (got == 0) unreaped[unreapedCount++] = pid;
        return answer;
    }
    pid_t got;
    while ((got = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {}
    if (got == pid) answer.status = status;
    return answer;
}

std::optional<std::string> firstLineOfProgram(std::vector<std::string> const &argv, ErrorOutput error) {
    return runProgram(argv, error, Status::NotNeeded).firstLine;
}

bool programPrintsNothingAndSucceeds(std::vector<std::string> const &argv, ErrorOutput error) {
    ProgramAnswer const answer = runProgram(argv, error);
    if (!answer.started || answer.firstLine) return false;
    return !answer.status || (WIFEXITED(*answer.status) && WEXITSTATUS(*answer.status) == 0);
}

}  // namespace gvx
