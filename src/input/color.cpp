// gulvex_colorChooser: the backend order and the call.
#include "input/color_commands.hpp"

#include "core/frame.hpp"
#include "core/runner.hpp"
#include "core/text.hpp"
#include "gulvex.h"
#include "probe/probes.hpp"

#include <cstdlib>
#include <cstring>

namespace gvx {
namespace {

char colorResult[kColorResultSize];

constexpr char kFallbackPrompt[] = "Enter hex rgb color (i.e. #f5ca20)";

bool isSet(char const *variable) { return std::getenv(variable) != nullptr; }

// One row of the backend order: when it is usable, the word a query leaves,
// how its answer reads, and the command.  `build` asks the probes that only
// its command needs, then hands over to the pure builder.
struct ColorBackend {
    int (*usable)();
    char const *word;
    ColorReading reading;
    std::string (*build)(ColorCommandContext c);
};

ColorBackend const kColorBackends[] = {
    {[] { return osascriptPresent(); }, "applescript", ColorReading::Decimal,
     [](ColorCommandContext c) {
         c.osx109 = isOsxVersionBetter109();
         return appleColorCommand(c);
     }},
    {[] { return gvx_kdialogPresent(); }, "kdialog", ColorReading::Hex,
     [](ColorCommandContext c) {
         c.kdialogLevel = gvx_kdialogPresent();
         c.xprop = c.kdialogLevel == 2 && gvx_xpropPresent();
         return kdialogColorCommand(c);
     }},
    // A zenity of version class 0 has no colour selection.
    {[] { return gvx_zenity3Present(); }, "zenity3", ColorReading::Zenity,
     [](ColorCommandContext c) {
         c.zenityClass = gvx_zenity3Present();
         c.remote = isSet("SSH_TTY");
         // zenity 4 ignores the attach option, with a warning.
         c.xprop = c.zenityClass >= 4 && !zenity4() && !c.remote && gvx_xpropPresent();
         return zenityColorCommand(ColorZenityTool::Zenity, c);
     }},
    {[] { return gvx_matedialogPresent(); }, "matedialog", ColorReading::Zenity,
     [](ColorCommandContext c) { return zenityColorCommand(ColorZenityTool::Matedialog, c); }},
    {[] { return gvx_shellementaryPresent() ? 1 : gvx_qarmaPresent(); }, "qarma", ColorReading::Zenity,
     [](ColorCommandContext c) {
         c.remote = isSet("SSH_TTY");
         c.xprop = !c.remote && gvx_xpropPresent();
         return zenityColorCommand(ColorZenityTool::Qarma, c);
     }},
    {[] { return gvx_yadPresent(); }, "yad", ColorReading::Hex,
     [](ColorCommandContext c) { return yadColorCommand(c); }},
    {[] { return xdialogPresent(); }, "xdialog", ColorReading::Decimal,
     [](ColorCommandContext c) { return xdialogColorCommand(c); }},
    {[] { return tkinter3Present(); }, "python3-tkinter", ColorReading::Hex,
     [](ColorCommandContext c) {
         c.python3 = gPython3Name;
         return python3ColorCommand(c);
     }},
    {[] { return tkinter2Present(); }, "python2-tkinter", ColorReading::Hex,
     [](ColorCommandContext c) {
         c.python2 = gPython2Name;
         c.terminalRunning = isTerminalRunning();
         c.darwin = gvx_isDarwin();
         return python2ColorCommand(c);
     }},
};

// Puts the input box's last answer back when the fallback ends, whichever
// way it ends.
class InputAnswerKeeper {
public:
    InputAnswerKeeper() : buffer_(gulvex_inputBox(nullptr, nullptr, nullptr)), saved_(str(buffer_)) {}
    ~InputAnswerKeeper() {
        if (buffer_) copyCut(buffer_, kInputResultSize, saved_);
    }
    InputAnswerKeeper(InputAnswerKeeper const &) = delete;
    InputAnswerKeeper &operator=(InputAnswerKeeper const &) = delete;

private:
    static constexpr std::size_t kInputResultSize = 1024;
    char *buffer_;
    std::string saved_;
};

// No colour program: ask for the hex text in the input box and accept only
// "#" and six hex digits.
char *askThroughInputBox(char const *title, std::string const &startText, unsigned char *resultRgb) {
    if (isQuery(title)) return gulvex_inputBox(title, nullptr, nullptr);
    InputAnswerKeeper keeper;
    char const *answer = gulvex_inputBox(title, kFallbackPrompt, startText.c_str());
    if (!answer || !isHexColor(answer)) return nullptr;
    if (resultRgb) hexPairs(answer, resultRgb);
    copyWhole(colorResult, sizeof colorResult, answer);
    return colorResult;
}

}  // namespace
}  // namespace gvx

extern "C" char *gulvex_colorChooser(char const *aTitle, char const *aDefaultHexRGB,
                                     unsigned char const aDefaultRGB[3], unsigned char aoResultRGB[3]) {
    using namespace gvx;
    guard(aTitle, kInvalidTitle);
    guard(aDefaultHexRGB, kInvalidDefaultHexRgb);

    ColorCommandContext context;
    context.title = str(aTitle);
    context.start = startingColor(aDefaultHexRGB, aDefaultRGB);
    context.silent = gulvex_silent != 0;
    copyCut(colorResult, sizeof colorResult, context.start.text);

    for (ColorBackend const &backend : kColorBackends) {
        if (!backend.usable()) continue;
        if (isQuery(aTitle)) {
            setResponse(backend.word);
            return reinterpret_cast<char *>(1);
        }
        // 128-byte reads, as the answer line of the call; a longer line is
        // no colour of any backend.
        LastLine const out = runForLastLine(backend.build(context), 128);
        if (!out.started || out.text.empty() || out.cut) return nullptr;
        std::optional<std::string> const answer = readColorAnswer(backend.reading, out.text, aoResultRGB);
        if (!answer || answer->size() >= sizeof colorResult) return nullptr;
        copyWhole(colorResult, sizeof colorResult, *answer);
        return colorResult;
    }
    return askThroughInputBox(aTitle, context.start.text, aoResultRGB);
}
