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

// Replaces a text that the quote guard rejects by its fixed replacement.
inline void guard(char const *&text, char const *replacement) {
    if (gvx_quoteDetected(text)) text = replacement;
}

bool isQuery(char const *title);

// Stores a backend word in gulvex_response (query mode).
void setResponse(char const *word);

// 0 until the console warning has been shown (or made pointless by a
// remote login); never goes back to 0.
extern int consoleWarningShown;

}  // namespace gvx
