// What every dialog call shares: the quote guard, query mode and the
// one-time console warning.
#pragma once

#include "gulvex.h"

namespace gvx {

inline constexpr char kQueryTitle[] = "gulvex_query";
inline constexpr char kConsoleWarningTitle[] = "missing software! (we will try basic console input)";

inline constexpr char kInvalidTitle[] = "INVALID TITLE WITH QUOTES";
inline constexpr char kInvalidMessage[] = "INVALID MESSAGE WITH QUOTES";
inline constexpr char kInvalidDefaultInput[] =
    "INVALID DEFAULT_INPUT WITH QUOTES: use the GRAVE ACCENT \\x60 instead.";
inline constexpr char kInvalidDefaultPath[] =
    "INVALID DEFAULT_PATH WITH QUOTES: use the GRAVE ACCENT \\x60 instead.";
inline constexpr char kInvalidFilterDescription[] =
    "INVALID FILTER_DESCRIPTION WITH QUOTES: use the GRAVE ACCENT \\x60 instead.";
inline constexpr char kInvalidFilterPattern[] =
    "INVALID FILTER_PATTERN WITH QUOTES: use the GRAVE ACCENT \\x60 instead.";
inline constexpr char kInvalidDefaultHexRgb[] =
    "INVALID DEFAULT_HEX_RGB WITH QUOTES: use the GRAVE ACCENT \\x60 instead.";

// False under gulvex_exactTexts: every text is escaped for the place it
// lands in, so a caller may ask for its texts to be shown as given.  The
// first call also reads GULVEX_EXACT_TEXTS ("1" turns the setting on).
bool quoteGuardOn();

// Whether the quote guard replaces this text.
inline bool refusedText(char const *text) { return quoteGuardOn() && gvx_quoteDetected(text) != 0; }

// Records for gulvex_lastError that the text that `replacement` (one of
// the kInvalid texts above) stands in for was refused.
void recordRefused(char const *replacement);

// Replaces a text that the quote guard rejects by its fixed replacement.
inline void guard(char const *&text, char const *replacement) {
    if (refusedText(text)) {
        recordRefused(replacement);
        text = replacement;
    }
}

bool isQuery(char const *title);

// Held for the whole of a dialog call (and of an exported probe): calls from
// several threads run one at a time, each in the order it asked.  A thread
// may take it again inside its own call (a notification standing in as a
// message box).  A child forked while another thread held it starts free.
class OneCallAtATime {
public:
    OneCallAtATime();
    ~OneCallAtATime();
    OneCallAtATime(OneCallAtATime const &) = delete;
    OneCallAtATime &operator=(OneCallAtATime const &) = delete;
};

// Stores a backend word in gulvex_response (query mode).
void setResponse(char const *word);

// ---- the console warning ----
// The first console backend of a process tells the user, once, that no
// dialog program was found ("missing software!") and what the library
// needs.  Every rule about it is here.

// The setting "gulvex_consoleWarning" (gulvex_setGlobalInt only): 0 keeps
// the warning from ever being shown, for a caller that tells the user in
// its own words.
extern int consoleWarningWanted;

// 0 until the console warning has been shown (or made pointless by a
// remote login); never goes back to 0.
extern int consoleWarningShown;

// A console backend is about to run: true the first time, and from then on
// false.  A caller that forced the console expects it and gets no warning.
bool takeConsoleWarning();

// No backend at all is left: the warning is due even with the console
// forced.
bool takeConsoleWarningEvenIfForced();

// A remote login (found by the first osascript probe): the warning would
// only be noise.
void consoleWarningNotNeeded();

}  // namespace gvx
