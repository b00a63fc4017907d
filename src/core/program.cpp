#include "core/program.hpp"

#include "core/interpreters.hpp"

#include <cerrno>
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
    return ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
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

ProgramAnswer runProgram(std::vector<std::string> const &argv, ErrorOutput error, Status wanted,
                         std::vector<std::string> const &added) {
    reapEndedPrograms();
    ProgramAnswer answer;
    if (argv.empty()) return answer;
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
    answer.firstLine = readFirstLine(child.output());
    child.closeOutput();
    // A probe that needs only the first line does not wait for the
    // program's teardown: it usually ends as its line arrives.
    if (wanted == Status::NotNeeded) child.release();
    else answer.status = child.wait();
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
