/*
 * Gives the benchmarks clocks and medians, places with a controlled PATH to run in, a child runner
 * and a counter of processes. Scratch lays out the directories and environment() turns one into
 * the variables for run(), which starts the child, feeds its input and collects what the child
 * writes through report() on descriptor 3. For process counts, straceCommand() supplies the
 * tracer's arguments, the traced program calls marker() before each stretch of interest, and
 * countProcesses() reads the trace files afterwards. The two sides must agree on descriptor 3 and
 * on chdir as the mark.
 */
#include "harness.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <spawn.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// spawnAndRead() hands this environment on unchanged; run() gives its child the variables in
// Child::env instead.
extern char **environ;

namespace bench {
namespace {

// The utilities the library's command lines and the console fallbacks use.
constexpr char const *kBasics[] = {"sh",    "cat",  "rm",   "head", "grep", "stty",  "clear", "sleep",
                                   "kill",  "cut",  "ps",   "test", "echo", "printf", "env",  "tr",
                                   "sed",   "ls",   "mkdir", "touch", "true", "false", "tty",  "id",
                                   "wc",    "dirname", "basename", "readlink"};

// The desktop programs the stand-in plays on the full desktop PATH.  Only
// those the backend order reaches are ever probed.
constexpr char const *kDesktop[] = {"zenity",  "kdialog",   "yad",        "qarma",   "matedialog", "xprop",
                                    "python3", "gxmessage", "xmessage",   "Xdialog", "notify-send", "xterm"};

// Looks in fixed system directories and not in PATH, so the result does not depend on how the
// harness was started. The first match wins, and an empty string means that the program is not
// installed.
std::string which(char const *program) {
    for (char const *dir : {"/usr/local/bin", "/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
        std::string const candidate = std::string(dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// Overwrites an existing target. copy_file throws when the copy fails; the mode is set afterwards
// so that the result can be executed whatever the mode of the source.
void copyExecutable(std::string const &from, std::string const &to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    ::chmod(to.c_str(), 0755);
}

}  // namespace

// The monotonic clock does not jump when the wall clock is set, so differences between two calls
// are durations. The seconds are widened before the multiplication: 2 s and 5 ns give 2000000005.
std::int64_t nowNs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Takes a copy because it sorts; the caller's order, which pairedRatio() depends on, stays as it
// was. {4, 1, 3} gives 3, {4, 1, 3, 2} gives the mean of the middle two, 2.5, and no values give
// 0.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t const n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Entries with the same index belong to the same round, so a slow moment that touches both sides
// largely cancels out. {10, 30} against {5, 10} gives the ratios 2 and 3, hence 2.5. Surplus
// entries of the longer list are ignored, and so is a round whose divisor is not positive.
double pairedRatio(std::vector<double> const &a, std::vector<double> const &b) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0) ratios.push_back(a[i] / b[i]);
    return median(ratios);
}

Scratch::Scratch(std::string const &standin) {
    char const *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/gulvex-bench-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards. root_
    // has to be set before the first dir() call below.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no scratch directory");
    root_ = pattern;
    for (char const *d : {"bare", "desktop", "python", "zenity", "answers", "files", "home", "tmp", "trace"})
        ::mkdir(dir(d).c_str(), 0700);
    for (char const *basic : kBasics) {
        // A utility missing on this machine gets no link, and a child in that place then fails to
        // find it too.
        std::string const target = which(basic);
        if (!target.empty()) ::symlink(target.c_str(), (dir("bare") + "/" + basic).c_str());
    }
    for (char const *program : kDesktop) copyExecutable(standin, dir("desktop") + "/" + program);
    for (char const *program : {"python3", "xprop", "notify-send"}) copyExecutable(standin, dir("python") + "/" + program);
    copyExecutable(standin, dir("zenity") + "/zenity");
}

Scratch::~Scratch() {
    // An object with owner_ unset leaves the tree on disk. The error_code overload keeps a failed
    // removal from throwing out of the destructor.
    if (!owner_) return;
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

// The display of the places that have one: the library uses a display only
// when its socket accepts a connection.  An X socket of the harness's own,
// in the abstract namespace; a small process takes each connection and
// closes it, until the harness ends.
std::string const &answeringDisplay() {
    // A function-local static: the socket and its process are made at the first call, and later
    // calls return the same name.
    static std::string const name = [] {
        std::mt19937 random(std::random_device{}());
        // A bind that fails, as for a number already in use, leads to another try with a new
        // random number.
        for (;;) {
            std::string const number = std::to_string(std::uniform_int_distribution<long>(100000, 999999999)(random));
            // The leading zero byte puts the name in Linux's abstract namespace, where no file is
            // created and nothing is left to delete.
            std::string const path = std::string(1, '\0') + "/tmp/.X11-unix/X" + number;
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.data(), path.size());
            int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) throw std::runtime_error("no socket for the display");
            // The length covers just the bytes of the name. In the abstract namespace trailing
            // zeros count as part of it, so passing sizeof address would bind a different name
            // from the one a client connects to.
            socklen_t const size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
            if (::bind(fd, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(fd, SOMAXCONN) != 0) {
                ::close(fd);
                continue;
            }
            pid_t const parent = ::getpid();
            pid_t const server = ::fork();
            if (server == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                // The parent may have died between the fork and the prctl, in which case the death
                // signal would not come; the changed parent id reveals that.
                if (::getppid() != parent) ::_exit(0);
                // Inherited descriptors are dropped so that this long-lived process does not hold
                // the write end of somebody's pipe, whose reader would then wait for an end of
                // file that does not come.
                for (int other = 0; other < 1024; ++other)
                    if (other != fd) ::close(other);
                for (;;) {
                    int const taken = ::accept(fd, nullptr, nullptr);
                    if (taken >= 0) ::close(taken);
                }
            }
            ::close(fd);
            // The socket was listening before the fork, so connections are accepted from this
            // moment even if the child has not run yet. The parent's copy can go because the child
            // keeps its own.
            return ":" + number;
        }
    }();
    return name;
}


std::vector<std::string> Scratch::environment(Place place) const {
    std::string path;
    switch (place) {
    case Place::Bare: path = dir("bare"); break;
    case Place::Desktop: path = dir("desktop") + ":" + dir("bare"); break;
    case Place::Python: path = dir("python") + ":" + dir("bare"); break;
    case Place::Zenity: path = dir("zenity") + ":" + dir("bare"); break;
    }
    std::vector<std::string> env = {"PATH=" + path, "HOME=" + dir("home"), "TMPDIR=" + dir("tmp")};
    if (place != Place::Bare) env.push_back("DISPLAY=" + answeringDisplay());
    return env;
}

namespace {

// A pseudo-terminal pair set as a terminal reads lines (canonical input),
// except that it echoes nothing and leaves the output as it is written.
struct Terminal {
    // Both stay -1 for a child that runs on pipes.
    int master = -1;
    int slave = -1;
};

// O_NOCTTY keeps the pair from becoming the harness's own controlling terminal; the child claims
// the slave itself after setsid.
Terminal openTerminal() {
    Terminal t;
    t.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (t.master < 0 || ::grantpt(t.master) != 0 || ::unlockpt(t.master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    char const *name = ::ptsname(t.master);
    if (name) t.slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct termios settings {};
    if (t.slave < 0 || ::tcgetattr(t.slave, &settings) != 0) throw std::runtime_error("no pseudo-terminal");
    // Without echo the transcript holds what the child printed and not the input typed to it.
    settings.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHOE | ECHOK | ECHONL));
    // Output processing would turn each "\n" into "\r\n" in the transcript.
    settings.c_oflag &= static_cast<tcflag_t>(~OPOST);
    if (::tcsetattr(t.slave, TCSANOW, &settings) != 0) throw std::runtime_error("no pseudo-terminal");
    return t;
}

// A write may take part of the text, so the rest is sent in further rounds. An error other than an
// interruption ends it silently, as when the reader has gone.
void writeAll(int fd, std::string const &text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t const n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

// The calling side must drain the report and the terminal before it waits, since a child blocked
// on a full buffer would not exit. argv[0] has to be a path, because execve does not search PATH.
ChildResult run(Child const &child) {
    // Close-on-exec keeps spare pipe ends out of the child's program. If it inherited input[1], it
    // would hold its own standard input open and not see the end of it.
    int input[2], figures[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(figures, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    Terminal const terminal = child.terminal ? openTerminal() : Terminal{};
    // A terminal child's output is read from the terminal and written here.
    int const transcript = child.terminal && !child.outputFile.empty()
                               ? ::open(child.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)
                               : -1;
    pid_t const pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        ::setsid();
        // The setsid above leaves the child without a controlling terminal, which TIOCSCTTY
        // requires. Descriptors 0 and 1 are filled before 3 is overwritten, because the source of
        // either may itself be number 3. Standard error stays the harness's.
        if (child.terminal) {
            ::ioctl(terminal.slave, TIOCSCTTY, 0);
            ::dup2(terminal.slave, 0);
            ::dup2(terminal.slave, 1);
        } else {
            ::dup2(input[0], 0);
            int const out = child.outputFile.empty()
                                ? ::open("/dev/null", O_WRONLY)
                                : ::open(child.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
        }
        // dup2 leaves the new descriptors open across the exec; fcntl when
        // the pipe already was descriptor 3.
        ::dup2(figures[1], 3);
        ::fcntl(3, F_SETFD, 0);
        // The pointers borrow the strings of child, which live on in the forked copy until the
        // exec.
        std::vector<char *> argv, env;
        for (std::string const &a : child.argv) argv.push_back(const_cast<char *>(a.c_str()));
        for (std::string const &e : child.env) env.push_back(const_cast<char *>(e.c_str()));
        argv.push_back(nullptr);
        env.push_back(nullptr);
        ::alarm(60);  // survives the exec: a child that hangs is ended
        ::execve(argv[0], argv.data(), env.data());
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(figures[1]);
    // The parent gives up its copies of the child's ends. With figures[1] still open here, the
    // report below would not reach its end.
    if (child.terminal) {
        ::close(terminal.slave);
        // The input waits in the terminal until it is read; the end-of-file
        // key after it (at the start of a line) is the end of input, as
        // closing the pipe is.
        writeAll(terminal.master, child.input + '\x04');
    } else {
        // The input is small enough for the pipe; closing it is the end of input.
        writeAll(input[1], child.input);
    }
    ::close(input[1]);
    ChildResult result;
    char buffer[4096];
    // The terminal is read while the child runs, so that its output never
    // fills the terminal's buffer and stops it.
    pollfd polled[2] = {{figures[0], POLLIN, 0}, {child.terminal ? terminal.master : -1, POLLIN, 0}};
    // Runs until the last holder of the report's write end closes it, which includes programs the
    // child started that inherited descriptor 3. poll ignores an entry with fd -1, so the terminal
    // can drop out, or be absent, without ending the loop.
    while (polled[0].fd >= 0) {
        if (::poll(polled, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (pollfd &p : polled) {
            if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t const n = ::read(p.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // On Linux, reading the master after the last slave is closed fails with EIO and not
            // with 0, so both count as the end.
            if (n <= 0) {
                p.fd = -1;  // the end of the figures; or a terminal nobody holds open
                continue;
            }
            // Terminal output is read even without a transcript; it is then discarded.
            if (&p == &polled[0]) result.report.append(buffer, static_cast<std::size_t>(n));
            else if (transcript >= 0) writeAll(transcript, std::string(buffer, static_cast<std::size_t>(n)));
        }
    }
    ::close(figures[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // The raw wait status, to be taken apart with WIFEXITED and its relatives: exit code 127 when
    // the exec failed, SIGALRM when the time limit struck.
    result.status = status;
    if (child.terminal) {
        // What the child printed before it ended is still in the terminal.
        pollfd rest{terminal.master, POLLIN, 0};
        // The zero timeout takes what is already there and does not wait, since a surviving
        // descendant could hold the terminal open.
        for (ssize_t n; ::poll(&rest, 1, 0) > 0 && (n = ::read(terminal.master, buffer, sizeof buffer)) > 0;)
            if (transcript >= 0) writeAll(transcript, std::string(buffer, static_cast<std::size_t>(n)));
        ::close(terminal.master);
    }
    if (transcript >= 0) ::close(transcript);
    return result;
}

// The child's half of the channel that run() reads into ChildResult::report. Text is dropped
// silently when descriptor 3 is not open, as when the program is started by hand.
void report(std::string const &text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t const n = ::write(3, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

// Changes nothing, but leaves a successful chdir in the trace, which eventsOf() turns into a Mark.
// Another successful chdir in the measured process would count as a mark too.
void marker() {
    if (::chdir(".") != 0) {}
}

// The words to put before the traced command. -ff writes one file per process, named prefix.pid,
// which is the form countProcesses() looks for; -z keeps successful calls alone. An empty result
// means that strace is not installed.
std::vector<std::string> straceCommand(std::string const &directory, std::string const &prefix) {
    std::string const strace = which("strace");
    if (strace.empty()) return {};
    return {strace, "-ff", "-z", "-qq", "-e", "trace=execve,clone,clone3,fork,vfork,chdir", "-o",
            directory + "/" + prefix};
}

namespace {

// One step in a process's life, kept in the order of its trace; that order decides to which
// stretch a child belongs.
struct Event {
    enum Kind { Child, Exec, Mark } kind;
    int child = 0;     // Child: the new process
    bool shell = false;  // Exec: of /bin/sh
};

// Searches from the right because the arguments may contain " = " as well. A line ending in ") =
// 4711" gives 4711, and a line without a result gives -1.
long returnValue(std::string const &line) {
    // strace pads the line before " = <value>".
    std::size_t const at = line.rfind(" = ");
    return at == std::string::npos ? -1 : std::strtol(line.c_str() + at + 3, nullptr, 10);
}

// Reduces one process's trace to the events that matter. A clone with CLONE_THREAD makes a thread
// and is left out. An execve of "/bin/sh" yields an Exec with shell set; a shell started under
// another path counts as a program only.
std::vector<Event> eventsOf(std::string const &file) {
    std::vector<Event> events;
    std::istringstream in(readFile(file));
    for (std::string line; std::getline(in, line);) {
        std::string const call = line.substr(0, line.find('('));
        long const value = returnValue(line);
        if (call == "execve" && value == 0) {
            std::size_t const open = line.find('"');
            std::string const path = line.substr(open + 1, line.find('"', open + 1) - open - 1);
            events.push_back({Event::Exec, 0, path == "/bin/sh" || path == "/usr/bin/sh"});
        } else if ((call == "clone" || call == "clone3" || call == "fork" || call == "vfork") && value > 0 &&
                   line.find("CLONE_THREAD") == std::string::npos) {
            events.push_back({Event::Child, static_cast<int>(value), false});
        } else if (call == "chdir" && value == 0) {
            events.push_back({Event::Mark, 0, false});
        }
    }
    return events;
}

}  // namespace

// Returns one count per marker of the root process, in order. The directory should hold a single
// trace for the prefix, since files of an earlier run would be taken for part of this one.
std::vector<ProcessCount> countProcesses(std::string const &directory, std::string const &prefix) {
    std::map<int, std::vector<Event>> byPid;
    std::map<int, bool> isChild;
    for (auto const &entry : std::filesystem::directory_iterator(directory)) {
        std::string const name = entry.path().filename().string();
        if (name.rfind(prefix + ".", 0) != 0) continue;
        int const pid = std::atoi(name.c_str() + prefix.size() + 1);
        byPid[pid] = eventsOf(entry.path().string());
        for (Event const &e : byPid[pid])
            if (e.kind == Event::Child) isChild[e.child] = true;
    }
    // The root is the process that no other trace names as its child. Without any matching file
    // there is none, and the result is empty.
    int root = -1;
    for (auto const &[pid, events] : byPid)
        if (!isChild.count(pid)) root = pid;
    if (root < 0) return {};

    // Everything a process and its descendants started.
    auto subtree = [&](int pid, auto const &self) -> ProcessCount {
        // For a child that runs sh, which forks a process that runs zenity, this gives 2
        // processes, 2 programs and 1 shell. A process without a trace file still counts as one
        // process. The recursion may add entries to byPid while a list is being walked, which a
        // std::map allows without moving its elements.
        ProcessCount count;
        count.processes = 1;
        for (Event const &e : byPid[pid]) {
            if (e.kind == Event::Exec) {
                ++count.programs;
                count.shells += e.shell;
            } else if (e.kind == Event::Child) {
                ProcessCount const below = self(e.child, self);
                count.processes += below.processes;
                count.programs += below.programs;
                count.shells += below.shells;
            }
        }
        return count;
    };

    std::vector<ProcessCount> stretches;
    // Each mark opens a stretch that lasts until the next one or the end. Mark, Child, Mark gives
    // two counts, the second all zero; children before the first mark are left out. A child's
    // whole subtree goes to the stretch it was started in, however long it runs.
    for (Event const &e : byPid[root]) {
        if (e.kind == Event::Mark) stretches.emplace_back();
        else if (e.kind == Event::Child && !stretches.empty()) {
            ProcessCount const below = subtree(e.child, subtree);
            stretches.back().processes += below.processes;
            stretches.back().programs += below.programs;
            stretches.back().shells += below.shells;
        }
        // The root's own exec (strace starting it) comes before any marker.
    }
    return stretches;
}

// Runs the program at the given path, without a PATH search, and appends its standard output to
// *output; a null output is drained and dropped. True means exit code 0, and text read before a
// failure stays appended.
bool spawnAndRead(std::string const &program, std::vector<std::string> const &argv, std::string *output) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char *> args;
    for (std::string const &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int const failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The read comes before the wait, because a child with more output than the pipe holds would
    // otherwise block for good. It ends only because the parent closed its own write end above.
    char buffer[65536];
    if (!failed)
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            if (output) output->append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    if (failed) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bench
