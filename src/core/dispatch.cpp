#include "core/dispatch.hpp"

#include "core/tempfiles.hpp"

namespace gvx {

std::optional<int> answerFilesRead() {
    std::optional<int> const status = takeWindowStatus();
    wipeAnswerFiles();
    return status;
}

LastLine runCommand(std::string const &command, bool answerFiles, std::size_t readSize,
                    std::optional<std::string_view> input, ProcessGroup group, std::optional<int> *windowStatus) {
    if (answerFiles) wipeAnswerFiles();
    LastLine line = runForLastLine(command, readSize, input, group);
    if (answerFiles) {
        std::optional<int> const status = answerFilesRead();
        if (windowStatus) *windowStatus = status;
    }
    return line;
}

}  // namespace gvx
