// Entry points for bindings that pass every argument by address (Fortran
// and the like).  Such a binding cannot express a null text, so the text
// "NULL" stands for one: a dialog's null answer comes back as "NULL" in the
// caller's buffer, and the input box takes "NULL" as "no default" (a
// password box).  The answer is copied into the caller's buffer, the same one
// that held the default; its size is the caller's duty (the longest answer of
// the dialog, and never less than 5 bytes).
#include "core/call.hpp"
#include "gulvex.h"

#include <algorithm>
#include <cstring>

namespace gvx {
namespace {

constexpr char kNullText[] = "NULL";

int valueAt(int const *pointer) { return pointer ? *pointer : 0; }
char *textAt(char **pointer) { return pointer ? *pointer : nullptr; }

// The smallest caller buffers the header allows: the colour chooser's
// longest answer is "#rrggbb"; every other text dialog's longest answer is
// longer than any query word.
constexpr std::size_t kColorBufferSize = 8;
constexpr std::size_t kTextBufferSize = 16;

// Writes a dialog's answer into the caller's buffer and gives the result of
// the entry point.  A query answers with a marker (or null) instead of a
// text: the buffer then receives the query word, cut to fit the smallest
// buffer the dialog allows (`querySize` bytes with the terminator), or
// "NULL" when the dialog answered the query with null, and the result is
// null.
char *answerInto(char **buffer, char const *title, char const *answer, std::size_t querySize = kTextBufferSize) {
    char *const out = textAt(buffer);
    bool const query = isQuery(title) || answer == GULVEX_QUERY_MARKER;
    if (out && query && answer) {
        std::size_t const n = std::min(std::strlen(gulvex_response), querySize - 1);
        std::memcpy(out, gulvex_response, n);
        out[n] = '\0';
        return nullptr;
    }
    char const *const text = answer ? answer : kNullText;
    if (out) std::memmove(out, text, std::strlen(text) + 1);  // the answer may be the caller's own buffer
    return answer && !query ? out : nullptr;
}

}  // namespace
}  // namespace gvx

using gvx::answerInto;
using gvx::textAt;
using gvx::valueAt;

int gvx_messageBox(char const *aTitle, char const *aMessage, char const *aDialogType, char const *aIconType,
                   int *aiDefaultButton) {
    int const result = gulvex_messageBox(aTitle, aMessage, aDialogType, aIconType, valueAt(aiDefaultButton));
    if (aiDefaultButton) *aiDefaultButton = result;
    return result;
}

char *gvx_inputBox(char const *aTitle, char const *aMessage, char **aiDefaultInput) {
    char const *defaultInput = textAt(aiDefaultInput);
    if (defaultInput && std::strcmp(defaultInput, gvx::kNullText) == 0) defaultInput = nullptr;
    return answerInto(aiDefaultInput, aTitle, gulvex_inputBox(aTitle, aMessage, defaultInput));
}

char *gvx_saveFileDialog(char const *aTitle, char **aiDefaultPathAndFile, int *aiNumOfFilterPatterns,
                         char const *const *aFilterPatterns, char const *aSingleFilterDescription) {
    char *const answer = gulvex_saveFileDialog(aTitle, textAt(aiDefaultPathAndFile), valueAt(aiNumOfFilterPatterns),
                                               aFilterPatterns, aSingleFilterDescription);
    return answerInto(aiDefaultPathAndFile, aTitle, answer);
}

char *gvx_openFileDialog(char const *aTitle, char **aiDefaultPathAndFile, int *aiNumOfFilterPatterns,
                         char const *const *aFilterPatterns, char const *aSingleFilterDescription,
                         int *aiAllowMultipleSelects) {
    char *const answer =
        gulvex_openFileDialog(aTitle, textAt(aiDefaultPathAndFile), valueAt(aiNumOfFilterPatterns), aFilterPatterns,
                              aSingleFilterDescription, valueAt(aiAllowMultipleSelects));
    return answerInto(aiDefaultPathAndFile, aTitle, answer);
}

char *gvx_selectFolderDialog(char const *aTitle, char **aiDefaultPath) {
    return answerInto(aiDefaultPath, aTitle, gulvex_selectFolderDialog(aTitle, textAt(aiDefaultPath)));
}

char *gvx_colorChooser(char const *aTitle, char **aiDefaultHexRGB) {
    unsigned char const midGrey[3] = {128, 128, 128};
    unsigned char chosen[3] = {0, 0, 0};  // the chooser's byte answer, not passed back
    return answerInto(aiDefaultHexRGB, aTitle, gulvex_colorChooser(aTitle, textAt(aiDefaultHexRGB), midGrey, chosen),
                      gvx::kColorBufferSize);
}
