// The save file dialog: asks for the name of a file to save to.  The file
// need not exist; its directory must.
#include "core/call.hpp"
#include "core/errors.hpp"
#include "core/outcome.hpp"
#include "core/dispatch.hpp"
#include "core/text.hpp"
#include "file/answers.hpp"
#include "file/file_dialogs.hpp"
#include "file/paths.hpp"
#include "gulvex.h"

namespace gvx {
namespace {

thread_local char saveResult[1024];

}  // namespace

bool saveAnswerAccepted(std::string const &answer) {
    if (answer.empty()) return false;
    std::string const dir = directoryOfPath(answer);
    if (!dir.empty() && !isExistingDirectory(dir)) return false;
    return isValidFileName(lastNameOfPath(answer));
}

bool saveTypedAccepted(std::string const &answer) {
    if (answer.empty()) return false;
    std::string const dir = directoryOfPath(answer);
    if (!dir.empty() && !isExistingDirectory(dir)) return false;
    return !lastNameOfPath(answer).empty();
}

}  // namespace gvx

static char *saveFileDialogCall(char const *aTitle, char const *aDefaultPathAndFile, int aNumOfFilterPatterns,
                                       char const *const *aFilterPatterns, char const *aSingleFilterDescription) {
    using namespace gvx;
    saveResult[0] = '\0';
    FileTexts const t = guardFileTexts(FileKind::Save, aTitle, aDefaultPathAndFile, aNumOfFilterPatterns,
                                       aFilterPatterns, aSingleFilterDescription);
    bool const query = isQuery(t.title.c_str());

    FileRow const *row = fileBackend(t);
    if (!query) {
        if (std::optional<InProcessAnswer> const shown = showInProcess(row, t)) {
            if (shown->status != InProcessAnswer::Status::Answered || !saveAnswerAccepted(shown->single()) ||
                !copyWhole(saveResult, sizeof saveResult, shown->single()))
                return nullptr;
            return saveResult;
        }
    }
    if (!row) {
        if (query) return fallbackQuery(t.title);
        std::string const typed = askThroughInputBox(t.title, "Save file in ", t.defaultPath);
        if (!saveTypedAccepted(typed) || !copyWhole(saveResult, sizeof saveResult, typed)) return nullptr;
        return saveResult;
    }
    if (query) return answerQuery(*row) ? GULVEX_QUERY_MARKER : nullptr;

    LastLine const line = runRow(*row, t, sizeof saveResult);
    // A line longer than one read is only its tail: never a path to return.
    // Lines before the last one are the program's messages, unless they
    // are the start of a path holding a line break, whose last line may
    // name another existing path: when the whole output names a path this
    // dialog could answer, which path was chosen is not known.
    if (!line.started || line.cut || !saveAnswerAccepted(line.text)) return nullptr;
    if (line.afterLines && (!line.wholeKept || saveAnswerAccepted(line.whole))) return nullptr;
    if (!copyWhole(saveResult, sizeof saveResult, line.text)) return nullptr;
    return saveResult;
}

extern "C" char *gulvex_saveFileDialog(char const *aTitle, char const *aDefaultPathAndFile, int aNumOfFilterPatterns,
                                       char const *const *aFilterPatterns, char const *aSingleFilterDescription) {
    gvx::OneCallAtATime const oneCall;
    gvx::DialogCall const record;
    char *const answer =
        saveFileDialogCall(aTitle, aDefaultPathAndFile, aNumOfFilterPatterns, aFilterPatterns, aSingleFilterDescription);
    if (!answer && !gvx::isQuery(aTitle)) gvx::recordCancelled();
    return answer;
}
