// gulvex_colorChooser: the backend order and the call.
#include "input/color.hpp"

#include "backends/applescript.hpp"
#include "backends/curses.hpp"
#include "backends/kdialog.hpp"
#include "backends/tkinter.hpp"
#include "backends/yad.hpp"
#include "backends/zenity.hpp"
#include "core/call.hpp"
#include "core/errors.hpp"
#include "core/outcome.hpp"
#include "core/dispatch.hpp"
#include "core/text.hpp"
#include "gulvex.h"
#include "probe/answers.hpp"
#include "probe/probes.hpp"

namespace gvx {
namespace {

// Each thread has its own buffer, so a returned pointer keeps its text until the same thread's
// next call overwrites it.
thread_local char colorResult[kColorResultSize];

constexpr char kFallbackPrompt[] = "Enter hex rgb color (i.e. #f5ca20)";

using Row = Backend<ColorCall, ColorReading>;

// The backend order; `detail` is how the backend's answer reads.
Row const kOrder[] = {
    Row::command("applescript", Row::when<osascriptPresent>,
                 [](ColorCall const &c) { return appleColor(c, isOsxVersionBetter109() != 0); })
        .cancelling(kOsascriptCancels)
        .with(ColorReading::Decimal),
    Row::command("kdialog", Row::when<gvx_kdialogPresent>,
                 [](ColorCall const &c) { return onKdialogsDisplay(kdialogColor(c, kdialogCanAttach())); })
        .with(ColorReading::Hex)
        .cancelling(kKdialogCancels),
    // A zenity older than 2.32 has no colour selection.
    Row::command("zenity3", [](ColorCall const &) { return zenityClass() != ZenityClass::None; },
                 [](ColorCall const &c) { return zenityColor(c, zenityFacts(ZenityProgram::Zenity)); })
        .with(ColorReading::Zenity)
        .cancelling(kZenityCancels)
        .named("zenity"),
    Row::command("matedialog", Row::when<gvx_matedialogPresent>,
                 [](ColorCall const &c) { return zenityColor(c, zenityFacts(ZenityProgram::Matedialog)); })
        .with(ColorReading::Zenity)
        .cancelling(kZenityCancels),
    Row::command("qarma", [](ColorCall const &) { return gvx_shellementaryPresent() || gvx_qarmaPresent(); },
                 [](ColorCall const &c) { return zenityColor(c, zenityFacts(ZenityProgram::Qarma)); })
        .with(ColorReading::Zenity)
        .cancelling(kZenityCancels),
    Row::command("yad", Row::when<gvx_yadPresent>, [](ColorCall const &c) { return yadColor(c); })
        .with(ColorReading::Hex)
        .cancelling(kYadCancels),
    Row::command("xdialog", Row::when<xdialogPresent>, [](ColorCall const &c) { return xdialogColor(c); })
        .with(ColorReading::Decimal)
        .cancelling(kCursesCancels),
    Row::command("python3-tkinter", Row::when<tkinter3Present>,
                 [](ColorCall const &c) { return python3Color(c, python3Interpreter()); })
        .with(ColorReading::Hex)
        .cancelling(kTkinterCancels),
    Row::command("python2-tkinter", Row::when<tkinter2Present>,
                 [](ColorCall const &c) { return python2Color(c, python2Facts()); })
        .with(ColorReading::Hex)
        .cancelling(kTkinterCancels),
};

// Puts the input box's last answer back when the fallback ends, whichever
// way it ends.
class InputAnswerKeeper {
public:
    // The call with three nulls is used to get hold of the input box's result buffer. Its text is
    // copied, since the fallback's own question would overwrite it.
    InputAnswerKeeper() : buffer_(gulvex_inputBox(nullptr, nullptr, nullptr)), saved_(str(buffer_)) {}
    // Runs on each return of the fallback once the keeper exists, so an input box answer the
    // program still holds reads as before.
    ~InputAnswerKeeper() {
        if (buffer_) copyCut(buffer_, kInputResultSize, saved_);
    }
    // A copy would write the saved text back a second time when it is destroyed.
    InputAnswerKeeper(InputAnswerKeeper const &) = delete;
    InputAnswerKeeper &operator=(InputAnswerKeeper const &) = delete;

private:
    // Limit for writing into the input box's memory, so it must not exceed the size of that
    // buffer.
    static constexpr std::size_t kInputResultSize = 1024;
    char *buffer_;
    std::string saved_;
};

// No colour program: ask for the hex text in the input box and accept only
// "#" and six hex digits.
char *askThroughInputBox(char const *title, std::string const &startText, unsigned char *resultRgb) {
    // A query goes straight through, ahead of the keeper, whose write-back could replace the
    // reply.
    if (isQuery(title)) return gulvex_inputBox(title, nullptr, nullptr);
    // Must exist before the question is asked, or it would save the new answer instead of the old
    // one.
    InputAnswerKeeper keeper;
    char const *answer = gulvex_inputBox(title, kFallbackPrompt, startText.c_str());
    // A refused text such as "#fff" or "f5ca20" leaves the caller's array untouched.
    if (!answer || !isHexColor(answer)) return nullptr;
    if (resultRgb) hexPairs(answer, resultRgb);
    // The answer has to be copied out here, because the keeper rewrites the input box's buffer on
    // the way out. Seven characters and the terminator fit the 16 bytes.
    copyWhole(colorResult, sizeof colorResult, answer);
    return colorResult;
}

}  // namespace
}  // namespace gvx

static char *colorChooserCall(char const *aTitle, char const *aDefaultHexRGB,
                                     unsigned char const aDefaultRGB[3], unsigned char aoResultRGB[3]) {
    using namespace gvx;
    guard(aTitle, kInvalidTitle);
    guard(aDefaultHexRGB, kInvalidDefaultHexRgb);

    ColorCall call;
    call.title = str(aTitle);
    call.start = startingColor(aDefaultHexRGB, aDefaultRGB);
    call.silent = gulvex_silent != 0;
    copyCut(colorResult, sizeof colorResult, call.start.text);

    Row const *row = firstUsable(kOrder, call);
    if (!row) return askThroughInputBox(aTitle, call.start.text, aoResultRGB);
    if (isQuery(aTitle)) {
        answerQuery(*row);
        return reinterpret_cast<char *>(1);
    }
    // 128-byte reads, as the answer line of the call; a longer line is
    // no colour of any backend.
    LastLine const out = runRow(*row, call, 128);
    if (!out.started || out.text.empty() || out.cut) return nullptr;
    std::optional<std::string> const answer = readColorAnswer(row->detail, out.text, aoResultRGB);
    if (!answer || answer->size() >= sizeof colorResult) return nullptr;
    copyWhole(colorResult, sizeof colorResult, *answer);
    return colorResult;
}

extern "C" char *gulvex_colorChooser(char const *aTitle, char const *aDefaultHexRGB,
                                     unsigned char const aDefaultRGB[3], unsigned char aoResultRGB[3]) {
    gvx::OneCallAtATime const oneCall;
    gvx::DialogCall const record;
    char *const answer = colorChooserCall(aTitle, aDefaultHexRGB, aDefaultRGB, aoResultRGB);
    if (!answer && !gvx::isQuery(aTitle)) gvx::recordCancelled();
    return answer;
}
