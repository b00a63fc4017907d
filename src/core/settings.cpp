// The exported settings, their accessors and the two exported text helpers.
#include "gulvex.h"

#include <cctype>
#include <cstring>
#include <string>

extern "C" {

char gulvex_version[8] = "3.15.1";

char const gulvex_needs[] =
    " ___________\n"
    "/           \\ \n"
    "|  morlank  |\n"
    "|  dialogs  |\n"
    "\\_____  ____/\n"
    "      \\|\n"
    "morlank on UNIX needs:\n"
    "   applescript or kdialog or yad or Xdialog\n"
    "or zenity (or matedialog or shellementary or qarma)\n"
    "or python (2 or 3) + tkinter + python-dbus (optional)\n"
    "or dialog (opens console if needed) ** Disabled by default **\n"
    "or xterm + bash (opens console for basic input)\n"
    "or existing console for basic input.";

char gulvex_response[1024];
int gulvex_verbose = 0;
int gulvex_silent = 1;
int gulvex_allowCursesDialogs = 0;
int gulvex_forceConsole = 0;
int gulvex_assumeGraphicDisplay = 0;
int gulvex_exactTexts = 0;
int gulvex_portalFirst = 0;

}  // extern "C"

namespace gvx {
int consoleWarningWanted = 1;
}

namespace {

bool named(char const *name, char const *expected) { return std::strcmp(name, expected) == 0; }

int *intSetting(char const *name) {
    if (name == nullptr || *name == '\0') return nullptr;
    if (named(name, "gulvex_verbose")) return &gulvex_verbose;
    if (named(name, "gulvex_silent")) return &gulvex_silent;
    if (named(name, "gulvex_allowCursesDialogs")) return &gulvex_allowCursesDialogs;
    if (named(name, "gulvex_forceConsole")) return &gulvex_forceConsole;
    if (named(name, "gulvex_assumeGraphicDisplay")) return &gulvex_assumeGraphicDisplay;
    if (named(name, "gulvex_exactTexts")) return &gulvex_exactTexts;
    if (named(name, "gulvex_portalFirst")) return &gulvex_portalFirst;
    if (named(name, "gulvex_consoleWarning")) return &gvx::consoleWarningWanted;
    return nullptr;
}

}  // namespace

extern "C" {

char const *gulvex_getGlobalChar(char const *aCharVariableName) {
    if (aCharVariableName == nullptr || *aCharVariableName == '\0') return nullptr;
    if (named(aCharVariableName, "gulvex_version")) return gulvex_version;
    if (named(aCharVariableName, "gulvex_needs")) return gulvex_needs;
    if (named(aCharVariableName, "gulvex_response")) return gulvex_response;
    return nullptr;
}

int gulvex_getGlobalInt(char const *aIntVariableName) {
    int const *setting = intSetting(aIntVariableName);
    return setting ? *setting : -1;
}

int gulvex_setGlobalInt(char const *aIntVariableName, int aValue) {
    int *setting = intSetting(aIntVariableName);
    if (!setting) return -1;
    *setting = aValue;
    return aValue;
}

// Caller texts are put between shell double quotes, shell single quotes,
// python and perl string literals inside a double-quoted script, and
// AppleScript string literals.  A text is refused when it could end or leave
// any of those quotes:
//  - a quote of either kind or a grave accent ends or opens a quote;
//  - "$(", "$name" and "$_" expand inside shell double quotes;
//  - "${" can assign variables and, in bash (the terminal-window scripts, and
//    /bin/sh on some systems), run a command through prompt expansion;
//  - a final backslash escapes the closing quote that follows the text, in
//    every one of those languages (a pair of them collapses to one inside
//    shell double quotes before python or perl reads it).
int gvx_quoteDetected(char const *aString) {
    if (aString == nullptr) return 0;
    if (std::strpbrk(aString, "'\"`")) return 1;
    for (char const *p = std::strchr(aString, '$'); p; p = std::strchr(p + 1, '$')) {
        unsigned char const next = static_cast<unsigned char>(p[1]);
        if (next == '(' || next == '_' || next == '{' || std::isalpha(next)) return 1;
    }
    std::size_t const length = std::strlen(aString);
    if (length > 0 && aString[length - 1] == '\\') return 1;
    return 0;
}

void gvx_replaceSubStr(char const *aSource, char const *aOldSubStr, char const *aNewSubStr,
                       char *aoDestination) {
    if (aoDestination == nullptr) return;
    if (aSource == nullptr) {
        *aoDestination = '\0';
        return;
    }
    if (aOldSubStr == nullptr || *aOldSubStr == '\0') {
        std::memmove(aoDestination, aSource, std::strlen(aSource) + 1);
        return;
    }
    // The result is made apart and copied at the end, so the destination
    // may be the source itself (or overlap it).
    std::string const source(aSource);
    std::string const from(aOldSubStr);
    std::string const to(aNewSubStr ? aNewSubStr : "");
    std::string result;
    std::size_t at = 0;
    for (std::size_t hit; (hit = source.find(from, at)) != std::string::npos; at = hit + from.size())
        result.append(source, at, hit - at).append(to);
    result.append(source, at, std::string::npos);
    std::memcpy(aoDestination, result.c_str(), result.size() + 1);
}

}  // extern "C"
