// morlank notify and morlank beep.
#include "commands.hpp"

#include "gulvex.h"

#include <cstdio>

namespace morlank {

int notify(Args const &args) {
    char const *icon = nullptr;
    std::vector<char const *> texts;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--icon" && i + 1 < args.size()) icon = args[++i].c_str();
        else texts.push_back(args[i].c_str());
    }
    if (texts.size() != 2) {
        std::fprintf(stderr, "morlank notify: needs a TITLE and a MESSAGE\n");
        return 64;
    }
    int const shown = gulvex_notifyPopup(texts[0], texts[1], icon);
    if (std::string(texts[0]) == "gulvex_query") std::printf("%s\n", gulvex_response);
    return shown ? 0 : 1;
}

int beep(Args const &args) {
    if (!args.empty()) {
        std::fprintf(stderr, "morlank beep: takes no arguments\n");
        return 64;
    }
    gulvex_beep();
    return 0;
}

}  // namespace morlank
