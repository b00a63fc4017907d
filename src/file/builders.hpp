// The command builders of the three file dialogs, one per backend, and the
// checks applied to their answers.  All pure.
#pragma once

#include "file/pieces.hpp"

#include <optional>
#include <string>

namespace gvx {

// ---- save ----
std::string saveAppleScript(FileTexts const &t, AppleProbes const &p);
std::string saveKdialog(FileTexts const &t, KdialogProbes const &p);
std::string saveZenity(FileTexts const &t, ZenityProbes const &p);
std::string saveYad(FileTexts const &t, bool silent);
std::string savePython3(FileTexts const &t, PythonProbes const &p);
std::string savePython2(FileTexts const &t, PythonProbes const &p);
// An existing directory part (when there is one) and a valid last name.
bool saveAnswerAccepted(std::string const &answer);
// The typed path: an existing directory part and a last name, any name.
bool saveTypedAccepted(std::string const &answer);

// ---- open ----
std::string openAppleScript(FileTexts const &t, AppleProbes const &p);
std::string openKdialog(FileTexts const &t, KdialogProbes const &p);
std::string openZenity(FileTexts const &t, ZenityProbes const &p);
std::string openYad(FileTexts const &t, bool silent);
std::string openPython3(FileTexts const &t, PythonProbes const &p);
std::string openPython2(FileTexts const &t, PythonProbes const &p);
// What an open dialog printed turned into the answer: one readable file,
// or with multiple selection the readable entries joined by "|"; nothing
// when no readable file is left.  kdialog's multiple selection prints one
// path per line.
std::optional<std::string> openAnswer(std::string output, bool multiple, bool linesAreEntries);

// ---- select folder ----
std::string folderAppleScript(FileTexts const &t, AppleProbes const &p);
std::string folderKdialog(FileTexts const &t, KdialogProbes const &p);
std::string folderZenity(FileTexts const &t, ZenityProbes const &p);
std::string folderYad(FileTexts const &t, bool silent);
std::string folderPython3(FileTexts const &t, PythonProbes const &p);
std::string folderPython2(FileTexts const &t, PythonProbes const &p);

}  // namespace gvx
