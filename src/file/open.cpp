// The open file dialog: asks for one existing file or, when the caller
// allows it, several, joined by "|".  The answer lives in a heap block
// owned by the library and released at the start of the next call.
#include "core/call.hpp"
#include "core/dispatch.hpp"
#include "core/errors.hpp"
#include "core/outcome.hpp"
#include "core/runner.hpp"
#include "core/tempfiles.hpp"
#include "core/text.hpp"
#include "file/answers.hpp"
#include "file/file_dialogs.hpp"
#include "file/paths.hpp"
#include "gulvex.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>
#include <sys/stat.h>

namespace gvx {
namespace {

// The answer of the last call on this thread, valid until its next call; a
// thread's last answer goes with the thread.
struct FreeBlock {
    void operator()(char *block) const { std::free(block); }
};
thread_local std::unique_ptr<char, FreeBlock> openResult;

constexpr std::size_t kMultipleBlock = 1024 * 1024 + 1;
constexpr std::size_t kMultipleBlockWhenShort = 32 * 1024 + 1;
constexpr std::size_t kSingleBlock = 1024 + 1;

void releaseResult() {
    openResult.reset();
}

// The block the output is read into; null when there is no memory.
char *takeBlock(bool multiple, std::size_t &size) {
    size = multiple ? kMultipleBlock : kSingleBlock;
    char *block = static_cast<char *>(std::malloc(size));
    if (!block && multiple) {
        size = kMultipleBlockWhenShort;
        block = static_cast<char *>(std::malloc(size));
    }
    if (block) block[0] = '\0';
    return block;
}

bool pathExists(std::string const &path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The answer in a block of its own size, so that a long-lived result does
// not hold the large reading block.
char *keep(std::string const &answer) {
    char *small = static_cast<char *>(std::malloc(answer.size() + 1));
    if (small) std::memcpy(small, answer.c_str(), answer.size() + 1);
    return small;
}

}  // namespace

// A multiple choice comes one path per line, or joined by "|" from a
// program that cannot print it otherwise.  Entries that are empty or not
// readable files are dropped.  Every path a program prints is absolute, so
// an entry that is not shows a name split at its separator; and a name
// holding "|" cannot be handed on in the joined answer.  Either way the
// answer cannot be told apart from a choice of other files: it is refused.
// So is a list in which a line, read on across the line break that ends
// it, names an existing path: a chosen name (of a file, or of a folder on
// its way) holding line breaks, whose later parts would read as paths of
// their own.  A line that starts a path of its own reads on as the break
// alone (a name ending in a break, then "/"); a blank line adds its break
// to what the next line reads on from.  Such a path exists only where the
// folder of the line holds a name with a break; the folders listed for the
// paths' own checks tell that without a look-up per line.
std::optional<std::string> openAnswer(std::string output, bool multiple, bool linesAreEntries) {
    std::optional<std::vector<std::string>> const names = openEntries(std::move(output), multiple, linesAreEntries, false);
    if (!names) return std::nullopt;
    std::string joined;
    for (std::string const &name : *names) {
        if (!joined.empty()) joined += '|';
        joined += name;
    }
    return joined;
}

std::optional<std::vector<std::string>> openEntries(std::string output, bool multiple, bool linesAreEntries,
                                                    bool barsCarried) {
    chompOne(output);
    if (output.empty()) return std::nullopt;
    if (!multiple) {
        if (!isReadableFile(output)) return std::nullopt;
        return std::vector<std::string>{output};
    }
    char const separator = linesAreEntries ? '\n' : '|';
    std::string_view const all(output);
    std::vector<std::string_view> entries, paths;
    for (std::size_t start = 0;;) {
        std::size_t end = all.find(separator, start);
        if (end == std::string_view::npos) end = all.size();
        std::string_view const entry = all.substr(start, end - start);
        entries.push_back(entry);
        if (!entry.empty()) {
            if (entry[0] != '/') {
                if (!linesAreEntries)
                    recordError(ErrorCode::NotCarried,
                                "a chosen name holds \"|\", which the program joins its names with");
                return std::nullopt;
            }
            if (!barsCarried && entry.find('|') != std::string_view::npos) {
                recordError(ErrorCode::NotCarried, "a chosen name holds \"|\", which joins the names of this "
                                                   "answer (the list entry point carries any name): " +
                                                       std::string(entry));
                return std::nullopt;
            }
            paths.push_back(entry);
        }
        if (end == all.size()) break;
        start = end + 1;
    }
    ChosenPaths const chosen(paths);
    std::vector<std::string> kept;
    // What a line reads on from: the last path, then the break of each
    // blank line since.
    std::string_view last;
    std::size_t blanks = 0;
    std::size_t index = 0;
    for (std::string_view const entry : entries) {
        if (linesAreEntries && !last.empty() && chosen.folderMayHoldBrokenNames(last)) {
            bool const ownPath = entry.empty() || entry[0] == '/';
            std::string readOn(last);
            readOn.append(blanks + 1, '\n');
            if (!ownPath) readOn += entry;
            if (pathExists(readOn)) return std::nullopt;
        }
        if (entry.empty()) {
            blanks += !last.empty();
            continue;
        }
        last = entry;
        blanks = 0;
        if (chosen.readableFile(index++)) kept.emplace_back(entry);
    }
    if (kept.empty()) return std::nullopt;
    return kept;
}

namespace {

// The names a backend handed apart (the portal), as the dialog returns
// them: the readable files among them, within the size of the joined
// answer's block.  A "|" in a name of a multiple choice is refused where
// the answer is joined by "|".
std::optional<std::vector<std::string>> namesKept(std::vector<std::string> const &names, bool multiple,
                                                  bool barsCarried, std::size_t size) {
    std::size_t joined = 0;
    std::vector<std::string> kept;
    for (std::string const &name : names) {
        if (multiple && !barsCarried && name.find('|') != std::string::npos) {
            recordError(ErrorCode::NotCarried, "a chosen name holds \"|\", which joins the names of this answer "
                                               "(the list entry point carries any name): " + name);
            return std::nullopt;
        }
        joined += name.size() + 1;
        if (isReadableFile(name)) kept.push_back(name);
    }
    if (kept.empty() || joined > size) return std::nullopt;
    return kept;
}

// The open dialog's call: the names chosen, or nothing.
std::optional<std::vector<std::string>> openNames(char const *aTitle, char const *aDefaultPathAndFile,
                                                  int aNumOfFilterPatterns, char const *const *aFilterPatterns,
                                                  char const *aSingleFilterDescription, int aAllowMultipleSelects,
                                                  bool barsCarried, char *&queryAnswer) {
    FileTexts t = guardFileTexts(FileKind::Open, aTitle, aDefaultPathAndFile, aNumOfFilterPatterns, aFilterPatterns, aSingleFilterDescription);
    t.multiple = aAllowMultipleSelects != 0;
    queryAnswer = nullptr;
    bool const query = isQuery(t.title.c_str());

    std::size_t size = 0;
    char *block = nullptr;
    if (!query && !(block = takeBlock(t.multiple, size))) {
        recordError(ErrorCode::ProgramFailed, "no memory for the answer");
        return std::nullopt;
    }

    FileRow const *row = fileBackend(t);
    if (query) {
        queryAnswer = row ? (answerQuery(*row) ? GULVEX_QUERY_MARKER : nullptr) : fallbackQuery(t.title);
        return std::nullopt;
    }

    std::optional<std::vector<std::string>> answer;
    std::optional<InProcessAnswer> const shown = showInProcess(row, t);
    if (shown) {
        if (shown->status == InProcessAnswer::Status::Answered)
            answer = namesKept(shown->names, t.multiple, barsCarried, size);
    } else if (!row) {
        std::string const typed = askThroughInputBox(t.title, "Open file from ", t.defaultPath);
        if (!typed.empty() && typed.size() < size && isReadableFile(typed)) answer = std::vector<std::string>{typed};
    } else {
        // The curses selection in a new window passes its answer through
        // the answer file: whatever stands there (a link included) goes first.
        if (row->answerFiles) wipeAnswerFiles();
        // A cut list of paths could end in a different, existing path: an
        // answer longer than the block is refused.
        WholeOutput const out = runForWholeOutput(row->build(t), block, size, groupOf(*row));
        std::optional<int> const windowStatus = row->answerFiles ? answerFilesRead() : std::nullopt;
        recordCommandEnd(row->word, {out.started, out.startError, out.status, out.errorLine, windowStatus},
                         row->cancels);
        if (out.started && out.overflow)
            recordError(ErrorCode::NotCarried, "the chosen names are longer than the answer can hold");
        if (out.started && !out.overflow)
            answer = openEntries(std::string(block, out.length), t.multiple && !row->detail.oneFile,
                                 t.multiple && row->detail.linesAreEntries, barsCarried);
    }
    std::free(block);
    return answer;
}

}  // namespace

}  // namespace gvx

extern "C" char *gulvex_openFileDialog(char const *aTitle, char const *aDefaultPathAndFile, int aNumOfFilterPatterns,
                                       char const *const *aFilterPatterns, char const *aSingleFilterDescription,
                                       int aAllowMultipleSelects) {
    gvx::OneCallAtATime const oneCall;
    gvx::DialogCall const record;
    using namespace gvx;
    releaseResult();
    char *queryAnswer = nullptr;
    std::optional<std::vector<std::string>> const names =
        openNames(aTitle, aDefaultPathAndFile, aNumOfFilterPatterns, aFilterPatterns, aSingleFilterDescription,
                  aAllowMultipleSelects, false, queryAnswer);
    if (isQuery(aTitle)) return queryAnswer;
    if (!names) {
        recordCancelled();
        return nullptr;
    }
    std::string joined;
    for (std::string const &name : *names) {
        if (!joined.empty()) joined += '|';
        joined += name;
    }
    openResult.reset(keep(joined));
    return openResult.get();
}

extern "C" char *gulvex_openFileDialogList(char const *aTitle, char const *aDefaultPathAndFile,
                                           int aNumOfFilterPatterns, char const *const *aFilterPatterns,
                                           char const *aSingleFilterDescription, int aAllowMultipleSelects) {
    gvx::OneCallAtATime const oneCall;
    gvx::DialogCall const record;
    using namespace gvx;
    char *queryAnswer = nullptr;
    std::optional<std::vector<std::string>> const names =
        openNames(aTitle, aDefaultPathAndFile, aNumOfFilterPatterns, aFilterPatterns, aSingleFilterDescription,
                  aAllowMultipleSelects, true, queryAnswer);
    if (isQuery(aTitle)) return queryAnswer;
    if (!names) {
        recordCancelled();
        return nullptr;
    }
    std::size_t size = 1;
    for (std::string const &name : *names) size += name.size() + 1;
    char *const list = static_cast<char *>(std::malloc(size));
    if (!list) {
        recordError(ErrorCode::ProgramFailed, "no memory for the answer");
        return nullptr;
    }
    char *at = list;
    for (std::string const &name : *names) {
        std::memcpy(at, name.c_str(), name.size() + 1);
        at += name.size() + 1;
    }
    *at = '\0';
    return list;
}
