// morlank query: the backend each dialog would use now, shown by asking
// every dialog in query mode.
#include "tool.hpp"

#include "gulvex.h"


namespace morlank {
namespace {

void row(char const *dialog) { answerf("%-14s %s", dialog, gulvex_response); }

int run() {
    queryEveryDialog(row);
    return kConfirmed;
}

}  // namespace

void queryEveryDialog(std::function<void(char const *dialog)> const &seen) {
    // A dialog without a program of its own may ask the input box, which
    // can answer a query with null and no word: no word is left over from
    // the dialog before.
    auto ask = [&](char const *dialog, auto query) {
        gulvex_response[0] = '\0';
        query();
        seen(dialog);
    };
    unsigned char const grey[3] = {128, 128, 128};
    ask("message", [] { gulvex_messageBox("gulvex_query", "", "ok", "info", 1); });
    ask("input", [] { gulvex_inputBox("gulvex_query", nullptr, ""); });
    ask("color", [&] { gulvex_colorChooser("gulvex_query", nullptr, grey, nullptr); });
    ask("notify", [] { gulvex_notifyPopup("gulvex_query", "", "info"); });
    ask("save", [] { gulvex_saveFileDialog("gulvex_query", nullptr, 0, nullptr, nullptr); });
    ask("open", [] { gulvex_openFileDialog("gulvex_query", nullptr, 0, nullptr, nullptr, 0); });
    ask("folder", [] { gulvex_selectFolderDialog("gulvex_query", nullptr); });
}

void addQuery(CLI::App &app, Runner &chosen) {
    CLI::App *c = app.add_subcommand("query", "print the backend each dialog would use now (nothing is shown)");
    c->callback([&chosen] { chosen = run; });
}

}  // namespace morlank
