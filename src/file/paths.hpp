// Path helpers and the tests applied to what a file dialog answers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gvx {

// The text before the last "/" (or, in a path without "/", before the last
// "\"); empty when the path holds neither separator.
std::string directoryOfPath(std::string const &path);

// The text after the last "/" (or, in a path without "/", after the last
// "\"); the whole path when it holds neither separator.
std::string lastNameOfPath(std::string const &path);

// A file that can be opened for reading.  A directory does not count, even
// though the system lets a directory be opened as a stream.
bool isReadableFile(std::string const &path);

// isReadableFile of many absolute paths at once, as a multiple open answer
// needs it.  A folder that holds several of the paths is listed once: its
// listing tells which of them are folders, which are missing from it, and
// whether any of its names holds a line break, so that each regular file
// costs one permission check and the rest nothing.  A folder holding few
// of them, one that cannot be listed, or one much larger than the paths
// chosen in it is asked about path by path instead, and so is every name
// the listing cannot settle (links, devices, a name it does not hold), so
// that every answer is the one isReadableFile and lstat give.
class ChosenPaths {
public:
    // The paths must outlive this object.
    explicit ChosenPaths(std::vector<std::string_view> const &paths);

    // isReadableFile(paths[index]).
    bool readableFile(std::size_t index) const { return readable_[index] != 0; }
    // False only when the folder of `path` (one of the paths given) is
    // known to hold no name with a line break, so that no path reading on
    // from `path` across a line break can exist.
    bool folderMayHoldBrokenNames(std::string_view path) const;

    // A folder holding at least this many of the paths is listed.
    static constexpr std::size_t kListedFrom = 4;

private:
    std::vector<char> readable_;
    std::unordered_map<std::string_view, bool> brokenNames_;  // of the folders listed
    // The last folder asked about: the lines of a choice mostly share it.
    mutable bool asked_ = false;
    mutable std::string_view askedFolder_;
    mutable bool askedAnswer_ = true;
};

// A directory that can be opened for listing.
bool isExistingDirectory(std::string const &path);

// Not empty and free of the nine characters \ / : * ? " < > |
bool isValidFileName(std::string const &name);

}  // namespace gvx
