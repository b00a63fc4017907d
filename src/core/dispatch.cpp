#include "core/dispatch.hpp"

#include "core/tempfiles.hpp"

namespace gvx {

LastLine runCommand(std::string const &command, bool answerFiles, std::size_t readSize) {
    if (answerFiles) wipeAnswerFiles();
    LastLine line = runForLastLine(command, readSize);
    if (answerFiles) wipeAnswerFiles();
    return line;
}

}  // namespace gvx
