// morlank query: the backend each dialog would use now, shown by asking
// every dialog in query mode.
#include "tool.hpp"

#include "gulvex.h"

#include <cstdio>

namespace morlank {
namespace {

void row(char const *dialog) {
    char line[1100];
    std::snprintf(line, sizeof line, "%-14s %s", dialog, gulvex_response);
    answer(line);
}

int run() {
    gulvex_messageBox("gulvex_query", "", "ok", "info", 1);
    row("message");
    gulvex_inputBox("gulvex_query", nullptr, "");
    row("input");
    unsigned char const grey[3] = {128, 128, 128};
    // A colour chooser without a program of its own asks the input box,
    // which may answer a query with null and no word.
    gulvex_response[0] = '\0';
    gulvex_colorChooser("gulvex_query", nullptr, grey, nullptr);
    row("color");
    gulvex_notifyPopup("gulvex_query", "", "info");
    row("notify");
    gulvex_saveFileDialog("gulvex_query", nullptr, 0, nullptr, nullptr);
    row("save");
    gulvex_openFileDialog("gulvex_query", nullptr, 0, nullptr, nullptr, 0);
    row("open");
    gulvex_selectFolderDialog("gulvex_query", nullptr);
    row("folder");
    return kConfirmed;
}

}  // namespace

void addQuery(CLI::App &app, Runner &chosen) {
    CLI::App *c = app.add_subcommand("query", "print the backend each dialog would use now (nothing is shown)");
    c->callback([&chosen] { chosen = run; });
}

}  // namespace morlank
