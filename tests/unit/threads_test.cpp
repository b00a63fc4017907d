// Dialog calls from many threads at once: they run one at a time, and each
// thread gets its own answers.
#include "gulvex.h"
#include "standin_env.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <vector>

using namespace testkit;
using standin_env::desktop;

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 2;

// A zenity that answers each dialog from its title ("t3": the entry "t3",
// the files $ANSWERS/ft3 and the folder $ANSWERS/dt3, the colour
// rgb(3,3,3)), and notes in $ANSWERS/overlap when another call was still
// running beside it.  A title "wait..." keeps it waiting until it is ended.
std::string const kAnswerFromTitle = R"(t=; kind=; folder=
for a; do
  case $a in
    --title=*) t=${a#--title=} ;;
    --entry|--color-selection|--file-selection|--question|--info) kind=$a ;;
    --directory) folder=1 ;;
  esac
done
case $t in wait*) exec /bin/sleep 300 ;; esac
/bin/mkdir "$ANSWERS/busy" 2>/dev/null || printf x >>"$ANSWERS/overlap"
/bin/sleep 0.005
/bin/rmdir "$ANSWERS/busy"
case $kind in
  --entry) printf '%s\n' "$t" ;;
  --color-selection) n=${t#t}; printf 'rgb(%s,%s,%s)\n' "$n" "$n" "$n" ;;
  --file-selection) if [ -n "$folder" ]; then printf '%s\n' "$ANSWERS/d$t"; else printf '%s\n' "$ANSWERS/f$t"; fi ;;
esac)";

// Each call of one thread, "" when every answer was its own.
std::string askEverything(int index, std::string const &answers) {
    std::string const title = "t" + std::to_string(index);
    std::string const file = answers + "/f" + title;
    std::string const folder = answers + "/d" + title;
    for (int round = 0; round < kRounds; ++round) {
        if (orNull(gulvex_inputBox(title.c_str(), "M", "x")) != title) return title + ": input";
        if (gulvex_messageBox(title.c_str(), "M", "yesno", "question", 1) != 1) return title + ": message";
        if (orNull(gulvex_openFileDialog(title.c_str(), "", 0, nullptr, nullptr, 0)) != file) return title + ": open";
        if (orNull(gulvex_saveFileDialog(title.c_str(), "", 0, nullptr, nullptr)) != file) return title + ": save";
        if (orNull(gulvex_selectFolderDialog(title.c_str(), "")) != folder) return title + ": folder";
        unsigned char rgb[3] = {0, 0, 0};
        char const *hex = gulvex_colorChooser(title.c_str(), "#000000", nullptr, rgb);
        if (!hex || rgb[0] != index || rgb[1] != index || rgb[2] != index) return title + ": colour";
    }
    return "";
}

// The answer of a handle as "code:text", and whether this thread's last
// error says the same.
std::string takeOf(gulvex_handle *h, unsigned char *rgb = nullptr) {
    char const *text = nullptr;
    char const *message = nullptr;
    int const code = gulvex_handleTake(h, nullptr, &text, rgb, &message);
    char const *lastMessage = nullptr;
    std::string r = std::to_string(code) + ":" + orNull(text);
    if (gulvex_lastError(&lastMessage) != code || std::string(lastMessage) != message) r += " (not this thread's)";
    gulvex_handleFree(h);  // its texts with it
    return r;
}

// The same dialogs through handles, mixed with blocking calls, and one
// handle cancelled each round: each take gives this thread its own answer
// and its own last error.
std::string askThroughHandles(int index, std::string const &answers) {
    std::string const title = "t" + std::to_string(index);
    std::string const file = answers + "/f" + title;
    std::string const folder = answers + "/d" + title;
    std::string const ok = std::to_string(GULVEX_OK) + ":";
    for (int round = 0; round < kRounds; ++round) {
        // An open dialog holds the queue: the waiting one is cancelled first,
        // whether it has started by then or still waits its turn.
        gulvex_handle *const waiting = gulvex_startInputBox(("wait" + title).c_str(), "M", "x");
        gulvex_handle *const input = gulvex_startInputBox(title.c_str(), "M", "x");
        gulvex_handleCancel(waiting);
        if (orNull(gulvex_saveFileDialog(title.c_str(), "", 0, nullptr, nullptr)) != file) return title + ": save";
        if (takeOf(input) != ok + title) return title + ": input handle";
        gulvex_handle *const box = gulvex_startMessageBox(title.c_str(), "M", "yesno", "question", 1);
        int button = -1;
        if (gulvex_handleTake(box, &button, nullptr, nullptr, nullptr) != GULVEX_OK || button != 1)
            return title + ": message handle";
        gulvex_handleFree(box);
        if (takeOf(waiting) != std::to_string(GULVEX_CANCELLED) + ":(null)") return title + ": cancelled handle";
        if (takeOf(gulvex_startOpenFileDialog(title.c_str(), "", 0, nullptr, nullptr, 0)) != ok + file)
            return title + ": open handle";
        if (takeOf(gulvex_startSaveFileDialog(title.c_str(), "", 0, nullptr, nullptr)) != ok + file)
            return title + ": save handle";
        if (takeOf(gulvex_startSelectFolderDialog(title.c_str(), "")) != ok + folder) return title + ": folder handle";
        unsigned char rgb[3] = {0, 0, 0};
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", index, index, index);
        if (takeOf(gulvex_startColorChooser(title.c_str(), "#000000", nullptr), rgb) != ok + hex || rgb[0] != index ||
            rgb[1] != index || rgb[2] != index)
            return title + ": colour handle";
        if (orNull(gulvex_inputBox(title.c_str(), "M", "x")) != title) return title + ": input";
    }
    return "";
}

// Runs `ask` on kThreads threads at once beside a zenity answering from the
// title; "" when every thread got its own answers and no call overlapped.
void expectOwnAnswers(std::string (*ask)(int, std::string const &)) {
    StandIns s;
    s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version", ""}, Reply{"", 0, "", "", kAnswerFromTitle}});
    std::string const answers = s.root() + "/answers";
    ::mkdir(answers.c_str(), 0700);
    for (int i = 0; i < kThreads; ++i) {
        std::string const title = "t" + std::to_string(i);
        ::close(::open((answers + "/f" + title).c_str(), O_CREAT | O_WRONLY, 0600));
        ::mkdir((answers + "/d" + title).c_str(), 0700);
    }
    Scenario sc = desktop(s);
    sc.env["ANSWERS"] = answers;
    sc.timeoutSeconds = 120;
    Outcome const o = runScenario(sc, [ask] {
        std::string const where = std::getenv("ANSWERS");
        std::vector<std::string> wrong(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([i, &wrong, &where, ask] { wrong[i] = ask(i, where); });
        for (std::thread &t : threads) t.join();
        std::string all;
        for (std::string const &w : wrong)
            if (!w.empty()) all += w + "; ";
        return all;
    });
    EXPECT_EQ(o.value, "") << o.describe();
    EXPECT_EQ(readFile(answers + "/overlap"), "") << "calls ran beside each other";
}

}  // namespace

TEST(Threads, HandlesAndBlockingCallsKeepTheirOwnAnswersAndErrors) { expectOwnAnswers(askThroughHandles); }

TEST(Threads, CallsRunOneAtATimeAndKeepTheirOwnAnswers) { expectOwnAnswers(askEverything); }
