#include "core/dispatch.hpp"

#include "core/tempfiles.hpp"

namespace gvx {

LastLine runCommand(std::string const &command, bool answerFiles, std::size_t readSize,
                    std::optional<std::string_view> input, ProcessGroup group) {
    if (answerFiles) wipeAnswerFiles();
    LastLine line = runForLastLine(command, readSize, input, group);
    if (answerFiles) wipeAnswerFiles();
    return line;
}

}  // namespace gvx
