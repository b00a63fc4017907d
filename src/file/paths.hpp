// Path helpers and the tests applied to what a file dialog answers.
#pragma once

#include <string>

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

// A directory that can be opened for listing.
bool isExistingDirectory(std::string const &path);

// Not empty and free of the nine characters \ / : * ? " < > |
bool isValidFileName(std::string const &name);

}  // namespace gvx
