// morlank message: shows one message box and reports the button chosen.
#include "commands.hpp"

#include "gulvex.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace morlank {

int message(Args const &args) {
    char const *type = "ok";
    char const *icon = "info";
    int defaultButton = 1;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string const &a = args[i];
        bool const valued = a == "--type" || a == "--icon" || a == "--default";
        if (valued && i + 1 >= args.size()) {
            std::fprintf(stderr, "morlank message: %s needs a value\n", a.c_str());
            return 64;
        }
        if (a == "--type") type = args[++i].c_str();
        else if (a == "--icon") icon = args[++i].c_str();
        else if (a == "--default") defaultButton = std::atoi(args[++i].c_str());
        else if (a.size() > 1 && a[0] == '-' && texts.empty()) {
            std::fprintf(stderr, "morlank message: unknown option %s\n", a.c_str());
            return 64;
        } else texts.push_back(a);
    }
    if (texts.size() > 2) {
        std::fprintf(stderr, "morlank message: at most a title and a message\n");
        return 64;
    }
    char const *title = texts.size() > 0 ? texts[0].c_str() : nullptr;
    char const *text = texts.size() > 1 ? texts[1].c_str() : nullptr;
    int const button = gulvex_messageBox(title, text, type, icon, defaultButton);
    std::printf("%d\n", button);
    if (button == 1) return 0;
    return button == 2 ? 2 : 1;
}

}  // namespace morlank
