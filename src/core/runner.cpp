/*
 * Runs a shell command and moves its output, input and error output at the same time, so that
 * neither side blocks on a full pipe. The reading methods go through one poll loop, which also
 * feeds the input, collects the errors and watches for a cancel. Bytes read past a line stay in a
 * buffer that later reads empty first. Closing shuts the output and input, drains the errors and
 * only then waits for the command, so the status and the last error line are final after it. The
 * run functions build on this and differ in how much output they keep.
 */
#include "core/runner.hpp"

#include "core/cancel.hpp"
#include "core/interpreters.hpp"
#include "core/program.hpp"
#include "gulvex.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace gvx {

namespace {

// write(2) that never raises SIGPIPE in the caller when the command has
// stopped reading: the signal is held for this thread during the write, and
// one that the write itself made pending is taken back.
long writeWithoutSigpipe(int fd, char const *from, std::size_t size) {
    sigset_t pipeOnly, before, pending;
    ::sigemptyset(&pipeOnly);
    ::sigaddset(&pipeOnly, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeOnly, &before);
    ::sigpending(&pending);
    // Pending signals of this kind do not queue: one that was already there belongs to the caller
    // and must stay.
    bool const alreadyPending = ::sigismember(&pending, SIGPIPE) == 1;
    ssize_t n;
    while ((n = ::write(fd, from, size)) < 0 && errno == EINTR) {}
    int const saved = errno;
    if (n < 0 && saved == EPIPE && !alreadyPending) {
        // The zero time-out makes this return at once even when no signal is pending. It must come
        // before the mask is restored, which would deliver the signal.
        timespec const now{};
        while (::sigtimedwait(&pipeOnly, nullptr, &now) < 0 && errno == EINTR) {}
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    // The calls above may change errno, and feed() tells a full pipe from a closed one by it.
    errno = saved;
    return n;
}

ChildOptions shellOptions(bool withInput, bool errors, ProcessGroup group) {
    ChildOptions options;
    if (withInput) options.input = InputFrom::Pipe;
    options.quiet = QuietErrors::Discarded;
    if (errors) {
        options.error = ErrorOutput::Piped;
        options.quiet = QuietErrors::Piped;
    }
    options.group = group;
    return options;
}

bool standardErrorOpen() { return ::fcntl(2, F_GETFD) >= 0 || errno != EBADF; }

// A descriptor that becomes readable when the process ends; -1 where the
// system has none.
int endOf(pid_t pid) {
#ifdef SYS_pidfd_open
    // Also -1 when the running kernel lacks the call; drainErrors then skips its waiting loop.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

bool readable(int fd) {
    pollfd one{fd, POLLIN, 0};
    return ::poll(&one, 1, 0) > 0;
}

}  // namespace

// A line may arrive over several calls: "a", then "b\n  \nc", then "d" leaves "ab" in last_, drops
// the blank line and holds "cd" in open_. Trimming after each addition keeps the end of a long
// line.
void ErrorTail::append(char const *from, std::size_t n) {
    for (char const *end = from + n; from < end;) {
        char const *feed = static_cast<char const *>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
        open_.append(from, feed ? feed : end);
        if (open_.size() > kKept) open_.erase(0, open_.size() - kKept);
        if (!feed) break;
        if (open_.find_first_not_of(" \t\r") != std::string::npos) last_.swap(open_);
        open_.clear();
        from = feed + 1;
    }
}

Pipe::Pipe(std::string const &command, std::optional<std::string_view> input, bool errors, ProcessGroup group,
           int cancel)
    : forwardErrors_(errors && standardErrorOpen()), cancel_(cancel) {
    // Tested before the shell starts, so a cancel that came first leaves no child: started() is
    // false and cancelled() is true.
    if (cancel_ >= 0 && readable(cancel_)) {
        cancelled_ = true;
        return;
    }
    child_ = Child::shell(searchPathStatements() + command, shellOptions(input.has_value(), errors, group));
    if (input && child_.input() >= 0) {
        // The pipe is made non-blocking because poll promises room for some bytes, not for a whole
        // chunk. A blocking write could wait on a command that is itself waiting for its output to
        // be read.
        input_ = *input;
        ::fcntl(child_.input(), F_SETFL, ::fcntl(child_.input(), F_GETFL) | O_NONBLOCK);
        if (input_.empty()) child_.closeInput();
    }
}

Pipe::~Pipe() { close(); }

void Pipe::feed() {
    constexpr std::size_t kChunk = 65536;
    // The view moves forward by what was taken: of 100000 bytes, the first call writes at most
    // 65536 and the rest waits for the next round. EAGAIN keeps the remainder.
    long const n = writeWithoutSigpipe(child_.input(), input_.data(), std::min(input_.size(), kChunk));
    if (n > 0) input_.remove_prefix(static_cast<std::size_t>(n));
    // Written whole, or the command will take no more: its end of input.
    if (input_.empty() || (n < 0 && errno != EAGAIN)) {
        input_ = {};
        child_.closeInput();
    }
}

long Pipe::takeErrors(int fd, bool quiet) {
    char chunk[4096];
    long const n = readRetrying(fd, chunk, sizeof chunk);
    if (n <= 0) {
        // Nothing waiting is not the end: the pipe stays open. This comes up once drainErrors has
        // made the descriptors non-blocking.
        if (n < 0 && errno == EAGAIN) return n;
        if (quiet) child_.closeQuietErrors();
        else child_.closeError();
        return 0;
    }
    errorTail_.append(chunk, static_cast<std::size_t>(n));
    if (!quiet && forwardErrors_) {
        // Repeats after short writes. A failed write drops the rest of the chunk here, but the
        // tail already has it.
        for (long done = 0, w; done < n; done += w)
            if ((w = writeWithoutSigpipe(2, chunk + done, static_cast<std::size_t>(n - done))) <= 0) break;
    }
    return n;
}

void Pipe::drainErrors() {
    int const ended = child_.started() ? endOf(child_.pid()) : -1;
    // Waits for the end of the command as well as of the pipes, since a background program that
    // inherited them could keep them open long after the command is gone.
    while (ended >= 0 && (child_.errors() >= 0 || child_.quietErrors() >= 0)) {
        pollfd ends[3] = {{ended, POLLIN, 0}, {child_.errors(), POLLIN, 0}, {child_.quietErrors(), POLLIN, 0}};
        if (::poll(ends, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ends[1].revents) takeErrors(child_.errors(), false);
        if (ends[2].revents) takeErrors(child_.quietErrors(), true);
        if (ends[0].revents) break;
    }
    if (ended >= 0) ::close(ended);
    // What is left once the command has ended (or where its end cannot be
    // waited for): a program it left running may hold the pipes open.
    for (int fd : {child_.errors(), child_.quietErrors()})
        if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Stops at the end of the pipe (0) or when nothing waits (below 0), so neither loop blocks.
    while (child_.errors() >= 0 && takeErrors(child_.errors(), false) > 0) {}
    while (child_.quietErrors() >= 0 && takeErrors(child_.quietErrors(), true) > 0) {}
}

std::size_t Pipe::readSome(char *into, std::size_t size) {
    // Until the output has something: the input is fed and the error
    // output taken as they can, and the cancel descriptor is watched.
    for (;;) {
        int const in = child_.input(), errors = child_.errors(), quiet = child_.quietErrors();
        // With the output alone left to watch, the plain read below can do the waiting.
        if (in < 0 && errors < 0 && quiet < 0 && cancel_ < 0) break;
        // poll skips negative descriptors and clears their revents, so closed pipes can keep their
        // places and the indexes stay fixed.
        pollfd ends[5] = {{child_.output(), POLLIN, 0}, {in, POLLOUT, 0},     {errors, POLLIN, 0},
                          {quiet, POLLIN, 0},           {cancel_, POLLIN, 0}};
        if (::poll(ends, 5, -1) < 0) {
            // When poll itself fails, everything but the output is given up, and the next round
            // falls through to the plain read.
            if (errno != EINTR) {
                child_.closeInput();
                child_.closeErrors();
                cancel_ = -1;
            }
            continue;
        }
        // Looked at first: output that became ready in the same round is not handed out after a
        // cancel.
        if (ends[4].revents) {
            cancelled_ = true;
            cancel_ = -1;
            child_.end();
            return 0;
        }
        if (ends[1].revents) feed();
        if (ends[2].revents) takeErrors(errors, false);
        if (ends[3].revents) takeErrors(quiet, true);
        // A hang-up sets revents too, so the end of the output leaves the loop and is read as 0.
        if (ends[0].revents) break;
    }
    long const n = readRetrying(child_.output(), into, size);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool Pipe::fill() {
    if (!child_.started()) return false;
    char chunk[4096];
    std::size_t const n = readSome(chunk, sizeof chunk);
    if (n == 0) return false;
    pending_.append(chunk, n);
    return true;
}

bool Pipe::readLine(std::string &line, std::size_t size) {
    if (!child_.started() || size < 2) return false;
    std::size_t const most = size - 1;
    std::size_t feed;
    while ((feed = pending_.find('\n')) == std::string::npos && pending_.size() < most && fill()) {}
    if (pending_.empty()) return false;
    // fill() may bring more than one line, and a line may exceed the limit. With size 5 and
    // "abcdefg\nh" pending, this call takes "abcd", the next "efg\n", and "h" stays.
    std::size_t const length = std::min(feed == std::string::npos ? pending_.size() : feed + 1, most);
    // The text stops at a NUL, but the full length is erased below: "a", NUL, "b\n" gives "a" and
    // the rest is gone.
    line.assign(pending_.c_str(), ::strnlen(pending_.c_str(), length));
    pending_.erase(0, length);
    return true;
}

std::size_t Pipe::read(char *into, std::size_t n) {
    // Bytes left over by readLine go first; after them the reads go straight into the caller's
    // block.
    std::size_t length = pending_.copy(into, n);
    pending_.erase(0, length);
    while (child_.started() && length < n) {
        std::size_t const got = readSome(into + length, n - length);
        if (got == 0) break;
        length += got;
    }
    return length;
}

int Pipe::close() {
    if (!closed_) {
        closed_ = true;
        // Both ends are closed before any waiting: a command still printing gets a write error and
        // one still reading sees its end of input, so it can finish. A second close() returns the
        // stored status.
        child_.closeOutput();
        child_.closeInput();
        if (child_.errors() >= 0 || child_.quietErrors() >= 0) drainErrors();
        status_ = child_.wait();
    }
    return status_ ? *status_ : -1;
}

void traceCommand(std::string const &command) {
    if (gulvex_verbose) {
        std::printf("lDialogString: %s%s\n", searchPathStatements().c_str(), command.c_str());
        std::fflush(stdout);
    }
}

LastLine runForLastLine(std::string const &command, std::size_t readSize, std::optional<std::string_view> input,
                        ProcessGroup group) {
    LastLine result;
    traceCommand(command);
    std::fflush(nullptr);
    Pipe pipe(command, input, true, group, cancelDescriptor());
    if (!pipe.started()) {
        result.startError = pipe.startError();
        result.cancelled = pipe.cancelled();
        return result;
    }
    result.started = true;
    bool lineOpen = false;  // the previous read ended inside a line
    bool anyRead = false;
    bool overlong = false;
    for (std::string piece; pipe.readLine(piece, readSize);) {
        // With readSize 5, "one\nabcdefg\n" comes as "one\n", "abcd" and "efg\n". The second piece
        // sets afterLines, the third sets cut, and the text ends as "efg".
        if (anyRead && !lineOpen) result.afterLines = true;
        anyRead = true;
        // Once a piece does not fit, later ones are refused even if they would, so `whole` never
        // has a gap.
        if (!overlong && result.whole.size() + piece.size() <= LastLine::kWholeKept) result.whole += piece;
        else overlong = true;
        result.cut = lineOpen;
        lineOpen = piece.empty() || piece.back() != '\n';
        result.text = piece;
    }
    // Closing drains the error pipes, so the error line is taken after it.
    result.status = pipe.close();
    result.errorLine = pipe.errorLine();
    result.cancelled = pipe.cancelled();
    if (!result.text.empty() && result.text.back() == '\n') result.text.pop_back();
    result.wholeKept = !overlong;
    if (!overlong && !result.whole.empty() && result.whole.back() == '\n') result.whole.pop_back();
    if (overlong) result.whole.clear();
    return result;
}

WholeOutput runForWholeOutput(std::string const &command, char *block, std::size_t size, ProcessGroup group) {
    WholeOutput result;
    block[0] = '\0';
    traceCommand(command);
    std::fflush(nullptr);
    Pipe pipe(command, std::nullopt, true, group, cancelDescriptor());
    if (!pipe.started()) {
        result.startError = pipe.startError();
        result.cancelled = pipe.cancelled();
        return result;
    }
    result.started = true;
    result.length = pipe.read(block, size - 1);
    char extra;
    // A full block may be an exact fit: only one more byte read proves there was more. With size
    // 5, "abcd" is no overflow and "abcde" is.
    result.overflow = result.length == size - 1 && pipe.read(&extra, 1) == 1;
    result.status = pipe.close();
    result.errorLine = pipe.errorLine();
    result.cancelled = pipe.cancelled();
    block[result.length] = '\0';
    return result;
}

bool runWithoutReading(std::string const &command) {
    traceCommand(command);
    std::fflush(nullptr);
    Pipe pipe(command);
    // The result is taken before the destructor closes the pipe, which waits for the command to
    // end.
    return pipe.started();
}

std::optional<std::string> firstLineOf(std::string const &command) {
    std::fflush(nullptr);
    Pipe pipe(command);
    std::string line;
    // Unlike firstLineOfProgram, this returns only once the command has ended, because the
    // destructor waits; no cancel descriptor is watched.
    if (!pipe.readLine(line, 1024)) return std::nullopt;
    return line;
}

}  // namespace gvx
