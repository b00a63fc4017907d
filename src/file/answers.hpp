// The checks applied to what the file dialogs answer.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace gvx {

// Save: an existing directory part (when there is one) and a valid last name.
bool saveAnswerAccepted(std::string const &answer);
// Save, the typed path: an existing directory part and a last name, any name.
bool saveTypedAccepted(std::string const &answer);

// What an open dialog printed turned into the answer: one readable file,
// or with multiple selection the readable entries joined by "|"; nothing
// when no readable file is left.  kdialog's multiple selection prints one
// path per line.
std::optional<std::string> openAnswer(std::string output, bool multiple, bool linesAreEntries);
// The same answer as its names, not joined: with `barsCarried` a name may
// hold "|" where the program prints one path per line.  A name that the
// answer cannot carry ("|" in a name of a joined answer, or a name that a
// program joining by "|" split) is recorded for gulvex_lastError.
std::optional<std::vector<std::string>> openEntries(std::string output, bool multiple, bool linesAreEntries,
                                                    bool barsCarried);

}  // namespace gvx
