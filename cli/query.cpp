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
    return 0;
}

}  // namespace morlank
