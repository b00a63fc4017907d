#include "file/paths.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gvx {
namespace {

// Position of the separator that splits a path, or npos.
std::size_t separatorOf(std::string const &path) {
    std::size_t const slash = path.rfind('/');
    return slash != std::string::npos ? slash : path.rfind('\\');
}

}  // namespace

std::string directoryOfPath(std::string const &path) {
    std::size_t const at = separatorOf(path);
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::string lastNameOfPath(std::string const &path) {
    std::size_t const at = separatorOf(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

bool isReadableFile(std::string const &path) {
    if (path.empty()) return false;
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    bool const readable = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    ::close(fd);
    return readable;
}

bool isExistingDirectory(std::string const &path) {
    if (path.empty()) return false;
    DIR *dir = ::opendir(path.c_str());
    if (!dir) return false;
    ::closedir(dir);
    return true;
}

bool isValidFileName(std::string const &name) {
    return !name.empty() && name.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

}  // namespace gvx
