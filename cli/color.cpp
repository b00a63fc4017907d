// morlank color: the colour chooser.
#include "commands.hpp"

#include "gulvex.h"

#include <cstdio>

namespace morlank {

int color(Args const &args) {
    char const *title = nullptr;
    char const *defaultHex = nullptr;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--title" || args[i] == "--default") && i + 1 < args.size()) {
            (args[i] == "--title" ? title : defaultHex) = args[i + 1].c_str();
            ++i;
        } else {
            std::fprintf(stderr, "morlank color: unexpected argument %s\n", args[i].c_str());
            return 64;
        }
    }
    unsigned char const grey[3] = {128, 128, 128};
    unsigned char chosen[3] = {0, 0, 0};
    char const *answer = gulvex_colorChooser(title, defaultHex, grey, chosen);
    if (answer == reinterpret_cast<char const *>(1)) {  // a query leaves only its word
        std::printf("%s\n", gulvex_response);
        return 0;
    }
    if (!answer) return 1;
    std::printf("%s %u %u %u\n", answer, chosen[0], chosen[1], chosen[2]);
    return 0;
}

}  // namespace morlank
