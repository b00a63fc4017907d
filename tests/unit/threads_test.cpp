// Dialog calls from many threads at once: they run one at a time, and each
// thread gets its own answers.
#include "gulvex.h"
#include "standin_env.hpp"

#include <gtest/gtest.h>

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
// running beside it.
std::string const kAnswerFromTitle = R"(t=; kind=; folder=
for a; do
  case $a in
    --title=*) t=${a#--title=} ;;
    --entry|--color-selection|--file-selection|--question|--info) kind=$a ;;
    --directory) folder=1 ;;
  esac
done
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

}  // namespace

TEST(Threads, CallsRunOneAtATimeAndKeepTheirOwnAnswers) {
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
    Outcome const o = runScenario(sc, [] {
        std::string const where = std::getenv("ANSWERS");
        std::vector<std::string> wrong(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([i, &wrong, &where] { wrong[i] = askEverything(i, where); });
        for (std::thread &t : threads) t.join();
        std::string all;
        for (std::string const &w : wrong)
            if (!w.empty()) all += w + "; ";
        return all;
    });
    EXPECT_EQ(o.value, "");
    EXPECT_EQ(readFile(answers + "/overlap"), "") << "calls ran beside each other";
}
