// morlank query: the backend each dialog would use now, shown by asking
// every dialog in query mode.
#include "commands.hpp"

#include "gulvex.h"

#include <cstdio>

namespace morlank {

int query(Args const &) {
    gulvex_messageBox("gulvex_query", "", "ok", "info", 1);
    std::printf("%-14s %s\n", "message", gulvex_response);
    gulvex_saveFileDialog("gulvex_query", nullptr, 0, nullptr, nullptr);
    std::printf("%-14s %s\n", "save", gulvex_response);
    gulvex_openFileDialog("gulvex_query", nullptr, 0, nullptr, nullptr, 0);
    std::printf("%-14s %s\n", "open", gulvex_response);
    gulvex_selectFolderDialog("gulvex_query", nullptr);
    std::printf("%-14s %s\n", "folder", gulvex_response);
    return 0;
}

}  // namespace morlank
