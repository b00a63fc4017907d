// The last resort of the input box: a prompt on the process's own terminal.
#include "core/call.hpp"
#include "core/console.hpp"
#include "core/terminal.hpp"
#include "core/text.hpp"
#include "gulvex.h"
#include "input/input_box.hpp"

#include <cstdio>
#include <cstring>
#include <optional>

namespace gvx::input {
namespace {

enum class Read { Line, Ended, Refused };

// One line of at most kResultSize-1 bytes, line break included, into the
// result buffer.  A longer line is read to its end and refused.  So is a
// line holding a NUL (Ctrl-@ or Ctrl-space on most terminals): the answer
// is a C text, which the NUL would cut short, handing back less than was
// typed.
Read readLine(std::FILE *in) {
    std::size_t length = 0;
    int c = EOF;
    bool nul = false;
    while (length < kResultSize - 1 && (c = readByte(in)) != EOF) {
        resultBuffer[length++] = static_cast<char>(c);
        if (c == '\0') nul = true;
        if (c == '\n') break;
    }
    resultBuffer[length] = '\0';
    if (length == 0) return Read::Ended;
    if (length == kResultSize - 1 && c != '\n') {
        // Full buffer: the line fits only when its break comes next.
        int const next = readByte(in);
        if (next != '\n' && next != EOF) {
            for (int rest = next; rest != '\n' && rest != EOF; rest = readByte(in)) {}
            resultBuffer[0] = '\0';
            return Read::Refused;
        }
    }
    if (nul) {
        resultBuffer[0] = '\0';
        return Read::Refused;
    }
    return Read::Line;
}

}  // namespace

// Prints the optional title and message and "(esc+enter to cancel): ",
// reads one line (echo off in password mode), a second one after an empty
// line.  The typed line itself is the answer, without a flag.  Without a
// terminal there is nobody to ask: null at once, nothing printed.
char *ownTerminalPrompt(Texts const &t) {
    Console const &c = console();
    if (!c) {
        resultBuffer[0] = '\0';
        return nullptr;
    }
    bool accepted = false;
    {
        // Echo goes off before the prompt shows: what is typed as soon as
        // it appears is never echoed.
        std::optional<StdinMode> hidden;
        if (t.password()) hidden.emplace(StdinMode::Hidden, c.inFd);
        if (!isEmpty(t.title)) std::fprintf(c.out, "\n%s\n", t.title);
        if (!isEmpty(t.message)) std::fprintf(c.out, "\n%s\n", t.message);
        std::fprintf(c.out, "(esc+enter to cancel): ");
        std::fflush(c.out);
        Read r = readLine(c.in);
        if (r == Read::Line && std::strcmp(resultBuffer, "\n") == 0) r = readLine(c.in);
        accepted = r == Read::Line && resultBuffer[0] != '\0';
    }  // echo is back on here, whatever was read
    if (!accepted) {
        resultBuffer[0] = '\0';
        return nullptr;
    }
    if (t.password()) std::fprintf(c.out, "\n");
    std::fprintf(c.out, "\n");
    std::fflush(c.out);
    if (std::strchr(resultBuffer, '\x1b')) {
        resultBuffer[0] = '\0';
        return nullptr;
    }
    std::size_t const length = std::strlen(resultBuffer);
    if (length > 0 && resultBuffer[length - 1] == '\n') resultBuffer[length - 1] = '\0';
    return resultBuffer;
}

}  // namespace gvx::input
