// The message box's last resort: the prompt on the process's own terminal
// (see core/console.hpp), one key press at a time.
#include "message/messagebox.hpp"

#include "core/call.hpp"
#include "core/console.hpp"
#include "core/terminal.hpp"
#include "gulvex.h"
#include "probe/probes.hpp"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <termios.h>

namespace gvx {

namespace {

// One key press, lowercased; EOF when the input has ended.  With canonical
// input off the terminal no longer turns its end-of-file key into an end of
// input, so that key counts as one here.
int readKey(Console const &console, int eofKey) {
    int const c = readByte(console.in);
    if (c == EOF || (eofKey != 0 && c == eofKey)) return EOF;
    std::fprintf(console.out, "\n\n");
    return std::tolower(c);
}

}  // namespace

int consoleBox(Box const &box) {
    Console const &c = console();
    // Without a terminal there is nobody to ask: no answer, nothing printed.
    if (!c) return 0;
    std::FILE *out = c.out;
    if (box.consoleWarning) {
        ConsoleWarning const warning = consoleWarning();
        std::fprintf(out, "\n\n%s\n", warning.title.c_str());
        std::fprintf(out, "%s\n\n", warning.text.c_str());
    }
    if (!box.title.empty()) std::fprintf(out, "\n%s\n", box.title.c_str());
    struct termios settings {};
    int const eofKey = ::tcgetattr(c.inFd, &settings) == 0 ? settings.c_cc[VEOF] : 0;
    std::clearerr(c.in);
    StdinMode keyByKey(StdinMode::KeyByKey, c.inFd);

    char const *prompt = nullptr;
    char const *letters = nullptr;
    switch (box.kind) {
    case BoxKind::YesNo: prompt = "y/n: ", letters = "yn"; break;
    case BoxKind::OkCancel: prompt = "[O]kay/[C]ancel: ", letters = "oc"; break;
    case BoxKind::YesNoCancel: prompt = "[Y]es/[N]o/[C]ancel: ", letters = "ync"; break;
    default:
        if (!box.message.empty()) std::fprintf(out, "\n%s\n\n", box.message.c_str());
        std::fprintf(out, "press enter to continue ");
        std::fflush(out);
        return readKey(c, eofKey) == EOF ? 0 : 1;
    }
    for (;;) {
        if (!box.message.empty()) std::fprintf(out, "\n%s\n", box.message.c_str());
        std::fprintf(out, "%s", prompt);
        std::fflush(out);
        int const key = readKey(c, eofKey);
        // The end of input can bring no answer: the box counts as cancelled.
        if (key == EOF) return 0;
        if (key == '\0' || !std::strchr(letters, key)) continue;
        if (key == 'y' || key == 'o') return 1;
        return key == 'n' && box.kind == BoxKind::YesNoCancel ? 2 : 0;
    }
}

}  // namespace gvx
