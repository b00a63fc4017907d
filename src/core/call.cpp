#include "core/call.hpp"

#include "core/text.hpp"

#include <cstring>

namespace gvx {

int consoleWarningShown = 0;

bool isQuery(char const *title) { return title != nullptr && std::strcmp(title, kQueryTitle) == 0; }

void setResponse(char const *word) { copyCut(gulvex_response, sizeof gulvex_response, str(word)); }

bool takeConsoleWarning() {
    if (consoleWarningShown || gulvex_forceConsole) return false;
    consoleWarningShown = 1;
    return true;
}

bool takeConsoleWarningEvenIfForced() {
    if (consoleWarningShown) return false;
    consoleWarningShown = 1;
    return true;
}

void consoleWarningNotNeeded() { consoleWarningShown = 1; }

}  // namespace gvx
