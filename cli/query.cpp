// morlank query: the backend each dialog would use now, shown by asking
// every dialog in query mode.
#include "commands.hpp"

#include "gulvex.h"

#include <cstdio>

namespace morlank {

int query(Args const &) {
    gulvex_messageBox("gulvex_query", "", "ok", "info", 1);
    std::printf("%-14s %s\n", "message", gulvex_response);
    gulvex_inputBox("gulvex_query", nullptr, "");
    std::printf("%-14s %s\n", "input", gulvex_response);
    unsigned char const grey[3] = {128, 128, 128};
    // A colour chooser without a program of its own asks the input box,
    // which may answer a query with null and no word.
    gulvex_response[0] = '\0';
    gulvex_colorChooser("gulvex_query", nullptr, grey, nullptr);
    std::printf("%-14s %s\n", "color", gulvex_response);
    gulvex_notifyPopup("gulvex_query", "", "info");
    std::printf("%-14s %s\n", "notify", gulvex_response);
    gulvex_saveFileDialog("gulvex_query", nullptr, 0, nullptr, nullptr);
    std::printf("%-14s %s\n", "save", gulvex_response);
    gulvex_openFileDialog("gulvex_query", nullptr, 0, nullptr, nullptr, 0);
    std::printf("%-14s %s\n", "open", gulvex_response);
    gulvex_selectFolderDialog("gulvex_query", nullptr);
    std::printf("%-14s %s\n", "folder", gulvex_response);
    return 0;
}

}  // namespace morlank
