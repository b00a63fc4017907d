#include "core/runner.hpp"

#include "core/interpreters.hpp"
#include "core/program.hpp"
#include "gulvex.h"

#include <cstdio>
#include <vector>

namespace gvx {

Pipe::Pipe(std::string const &command) : file_(::popen((searchPathStatements() + command).c_str(), "r")) {}

Pipe::~Pipe() { close(); }

bool Pipe::readLine(std::string &line, std::size_t size) {
    if (!file_ || size < 2) return false;
    std::vector<char> buffer(size);
    if (!std::fgets(buffer.data(), static_cast<int>(size), file_)) return false;
    line.assign(buffer.data());
    return true;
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
    std::size_t n;
    while (result.length < size - 1 &&
           (n = std::fread(block + result.length, 1, size - 1 - result.length, pipe.file())) > 0)
        result.length += n;
    char extra;
    result.overflow = result.length == size - 1 && std::fread(&extra, 1, 1, pipe.file()) == 1;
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
