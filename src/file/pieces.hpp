// The pieces the save, open and select-folder dialogs build their command
// lines from: the call's texts, what the builders need to know about the
// machine, the per-backend renderings of a default path and of the filter
// patterns, the command heads, the AppleScript frame and the curses
// selection block.  Every builder here is pure: texts and probe answers in,
// command text out.  Caller texts are escaped for the quoting context they
// land in (on top of the quote guard), so the program reads them unchanged.
#pragma once

#include <string>
#include <vector>

namespace gvx {

enum class FileKind { Save, Open, Folder };

// The caller's texts after the quote guard; empty means none.
struct FileTexts {
    std::string title;
    std::string defaultPath;
    std::vector<std::string> patterns;
    std::string description;
    bool multiple = false;  // open dialog only
};

// ---- what the builders know about the machine ----

struct AppleProbes {
    bool osx109 = true;  // macOS 10.9 or later: no activation lines
};

struct KdialogProbes {
    bool attach = false;  // level 2 and xprop usable
};

struct ZenityProbes {
    std::string program = "zenity";  // zenity, matedialog or qarma
    bool attach = false;
    bool delayedAttach = false;  // zenity waits a moment for its window
    bool confirmOverwrite = true;  // zenity 4 asks before replacing by itself and warns of the option
    bool silent = true;          // gulvex_silent
};

struct PythonProbes {
    std::string interpreter = "python3";
    bool interactive = false;  // python 2 on macOS outside a terminal
    bool darwin = false;
};

enum class CursesVariant { Xdialog, DialogHere, DialogNewWindow };

struct CursesProbes {
    CursesVariant variant = CursesVariant::DialogHere;
    std::string terminalPrefix;  // new window only
    std::string dialogName = "dialog";
    bool helpLine = true;        // neither Xdialog nor gdialog usable
    std::string home;            // HOME, for a new window without default path
    std::string answerFile;      // carries the choice out of the new window
};

// ---- renderings of the default path and the filters ----

// kdialog's start path argument: "$PWD/" inside the quotes for a relative
// or missing path, so a working directory with blanks stays one argument.
//   /tmp/x -> "/tmp/x"      docs -> "$PWD/docs"      none -> "$PWD/"
std::string kdialogDefaultPath(FileTexts const &t);
// kdialog's filter argument as a Qt name filter, "Images (*.png *.jpg)",
// or "*.png *.jpg (*.png *.jpg)" without a description (leading blank).
// The file dialog of the KDE platform theme, which kdialog shows on a KDE
// desktop, ignores a filter written "*.png *.jpg | Images" or a bare list
// of patterns and lists every file.
std::string kdialogFilter(FileTexts const &t);
// True when kdialog would read the filter argument as an option; it then
// goes last, after "--".
bool kdialogFilterLooksLikeOption(FileTexts const &t);
// " --filename="..."" or nothing.
std::string zenityDefaultPath(FileTexts const &t);
// " --file-filter='Images | *.png *.jpg' --file-filter='All files | *'"
std::string zenityFilter(FileTexts const &t);
// "initialdir='/home/u',initialfile='a.txt'," (python literals, shell-quoted)
std::string pythonDefaultPath(FileTexts const &t);
// Only the directory part: "initialdir='/home/u'," or nothing.
std::string pythonInitialDir(FileTexts const &t);
// "filetypes=(('Images',('*.png','*.jpg',)),('All files','*'))" or nothing.
std::string pythonFiletypes(FileTexts const &t);
// "of type {"png","jpg"} " or nothing (AppleScript, open dialog).
std::string appleTypeList(FileTexts const &t);
// " 2>/dev/null " when silent.
std::string silencing(bool silent);

// ---- heads and frames ----

// "kdialog" plus the attach option.
std::string kdialogHead(KdialogProbes const &p);
// "zenity" (or matedialog, qarma) plus the attach option.
std::string zenityHead(ZenityProbes const &p);
// python3 -S -c "import tkinter;from tkinter import filedialog;root=tkinter.Tk();root.withdraw();
std::string python3Head(PythonProbes const &p);
// export PYTHONIOENCODING=utf-8;python2 -S -c "import Tkinter,tkFileDialog;root=Tkinter.Tk();root.withdraw();
std::string python2Head(PythonProbes const &p);
// osascript [activation] <script> -e 'on error number -128' -e 'end try' [end tell]
std::string appleFrame(FileKind kind, AppleProbes const &p, std::string const &script);
// The AppleScript literal of a caller text: "with prompt "T" " and the like.
std::string appleClause(char const *clause, std::string const &text);

// The curses selection block for Xdialog or dialog, for example
//   (dialog --title "T" --backtitle "tab: focus | ..." --fselect "./a.txt" 0 60  >/dev/tty) 2>&1 ; clear >/dev/tty
std::string cursesBlock(FileKind kind, FileTexts const &t, CursesProbes const &p);

}  // namespace gvx
