// Whole-file reading and writing for the test kit and the benchmarks.
#pragma once

#include <fstream>
#include <cerrno>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

// The bytes of a file, "" when it is missing or unreadable.
inline std::string readFile(std::string const &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the file's content and sets its mode (scripts need 0755).
inline void writeFile(std::string const &path, std::string const &content, int mode = 0644) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    ::chmod(path.c_str(), static_cast<mode_t>(mode));
}

// Writes all of `data` to `fd` (until an error).
inline void writeAll(int fd, std::string const &data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t const n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// The working directory, which the shell puts before a relative path.
inline std::string workingDirectory() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

}  // namespace files
