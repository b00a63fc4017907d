#include "core/runner.hpp"

#include "core/interpreters.hpp"
#include "core/program.hpp"
#include "gulvex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace gvx {

Pipe::Pipe(std::string const &command) : file_(::popen((searchPathStatements() + command).c_str(), "r")) {}

Pipe::~Pipe() { close(); }

bool Pipe::fill() {
    if (!file_) return false;
    char chunk[4096];
    long const n = readRetrying(::fileno(file_), chunk, sizeof chunk);
    if (n <= 0) return false;
    pending_.append(chunk, static_cast<std::size_t>(n));
    return true;
}

bool Pipe::readLine(std::string &line, std::size_t size) {
    if (!file_ || size < 2) return false;
    std::size_t const most = size - 1;
    std::size_t feed;
    while ((feed = pending_.find('\n')) == std::string::npos && pending_.size() < most && fill()) {}
    if (pending_.empty()) return false;
    std::size_t const length = std::min(feed == std::string::npos ? pending_.size() : feed + 1, most);
    line.assign(pending_.c_str(), ::strnlen(pending_.c_str(), length));
    pending_.erase(0, length);
    return true;
}

std::size_t Pipe::read(char *into, std::size_t n) {
    std::size_t length = pending_.copy(into, n);
    pending_.erase(0, length);
    while (file_ && length < n) {
        long const got = readRetrying(::fileno(file_), into + length, n - length);
        if (got <= 0) break;
        length += static_cast<std::size_t>(got);
    }
    return length;
}

int Pipe::close() {
    if (!file_) return -1;
    int const status = ::pclose(file_);
    file_ = nullptr;
    reapEndedPrograms();
    return status;
}

void traceCommand(std::string const &command) {
    if (gulvex_verbose) {
        std::printf("lDialogString: %s%s\n", searchPathStatements().c_str(), command.c_str());
        std::fflush(stdout);
    }
}

LastLine runForLastLine(std::string const &command, std::size_t readSize) {
    LastLine result;
    traceCommand(command);
    std::fflush(nullptr);
    Pipe pipe(command);
    if (!pipe.started()) return result;
    result.started = true;
    bool lineOpen = false;  // the previous read ended inside a line
    bool anyRead = false;
    bool overlong = false;
    for (std::string piece; pipe.readLine(piece, readSize);) {
        if (anyRead && !lineOpen) result.afterLines = true;
        anyRead = true;
        if (!overlong && result.whole.size() + piece.size() <= LastLine::kWholeKept) result.whole += piece;
        else overlong = true;
        result.cut = lineOpen;
        lineOpen = piece.empty() || piece.back() != '\n';
        result.text = piece;
    }
    pipe.close();
    if (!result.text.empty() && result.text.back() == '\n') result.text.pop_back();
    result.wholeKept = !overlong;
    if (!overlong && !result.whole.empty() && result.whole.back() == '\n') result.whole.pop_back();
    if (overlong) result.whole.clear();
    return result;
}

WholeOutput runForWholeOutput(std::string const &command, char *block, std::size_t size) {
    WholeOutput result;
    block[0] = '\0';
    traceCommand(command);
    std::fflush(nullptr);
    Pipe pipe(command);
    if (!pipe.started()) return result;
    result.started = true;
    result.length = pipe.read(block, size - 1);
    char extra;
    result.overflow = result.length == size - 1 && pipe.read(&extra, 1) == 1;
    pipe.close();
    block[result.length] = '\0';
    return result;
}

bool runWithoutReading(std::string const &command) {
    traceCommand(command);
    std::fflush(nullptr);
    Pipe pipe(command);
    return pipe.started();
}

std::optional<std::string> firstLineOf(std::string const &command) {
    std::fflush(nullptr);
    Pipe pipe(command);
    std::string line;
    if (!pipe.readLine(line, 1024)) return std::nullopt;
    return line;
}

}  // namespace gvx
