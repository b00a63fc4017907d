// The select folder dialog: asks for an existing directory.
#include "core/call.hpp"
#include "core/errors.hpp"
#include "core/outcome.hpp"
#include "core/dispatch.hpp"
#include "core/text.hpp"
#include "file/file_dialogs.hpp"
#include "file/paths.hpp"
#include "gulvex.h"

namespace gvx {
namespace {

thread_local char folderResult[1024];

}  // namespace
}  // namespace gvx

static char *selectFolderDialogCall(char const *aTitle, char const *aDefaultPath) {
    using namespace gvx;
    folderResult[0] = '\0';
    FileTexts const t = guardFileTexts(FileKind::Folder, aTitle, aDefaultPath, 0, nullptr, nullptr);
    bool const query = isQuery(t.title.c_str());

    std::string answer;
    FileRow const *row = fileBackend(t);
    std::optional<InProcessAnswer> shown;
    if (!query) shown = showInProcess(row, t);
    if (shown) {
        if (shown->status == InProcessAnswer::Status::Answered) answer = shown->single();
    } else if (row) {
        if (query) return answerQuery(*row) ? GULVEX_QUERY_MARKER : nullptr;
        LastLine const line = runRow(*row, t, sizeof folderResult);
        // A line longer than one read is only its tail: never a path to return.
    // Lines before the last one are the program's messages, unless they
    // are the start of a path holding a line break, whose last line may
    // name another existing path: when the whole output names a path this
    // dialog could answer, which path was chosen is not known.
        if (!line.started || line.cut) return nullptr;
        if (line.afterLines && (!line.wholeKept || isExistingDirectory(line.whole))) return nullptr;
        answer = line.text;
    } else {
        if (query) return fallbackQuery(t.title);
        answer = askThroughInputBox(t.title, "Select folder from ", t.defaultPath);
    }
    // The answer is returned as printed: a final slash stays.
    if (answer.empty() || !isExistingDirectory(answer)) return nullptr;
    if (!copyWhole(folderResult, sizeof folderResult, answer)) return nullptr;
    return folderResult;
}

extern "C" char *gulvex_selectFolderDialog(char const *aTitle, char const *aDefaultPath) {
    gvx::OneCallAtATime const oneCall;
    gvx::DialogCall const record;
    char *const answer = selectFolderDialogCall(aTitle, aDefaultPath);
    if (!answer && !gvx::isQuery(aTitle)) gvx::recordCancelled();
    return answer;
}
