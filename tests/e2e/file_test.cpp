// The file dialogs against the real programs, on files of a temporary
// tree: each dialog shown under Xvfb, answered through xdotool, its answer
// read back from the library call; dialog's selection boxes in the current
// terminal (tmux) and in a new xterm; and the input box on the process's
// own terminal when no dialog program is usable.
#include "dialogs.hpp"

#include "support/standins.hpp"

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <thread>

namespace e2e {
namespace {

// <home>/tree with a.txt, b.txt, z.png and the folder sub.
std::string makeTree(Session &session) {
    std::string const root = session.home() + "/tree";
    ::mkdir(root.c_str(), 0755);
    ::mkdir((root + "/sub").c_str(), 0755);
    for (char const *f : {"a.txt", "b.txt", "z.png"}) testkit::writeFile(root + "/" + f, "x");
    return root;
}

class ZenityFiles : public E2eTest {
protected:
    CallOptions options() {
        CallOptions o;
        o.env["PATH"] = programs.path();
        return o;
    }
    // zenity's file chooser lets an immediate Return go to its completion.
    void pauseThen(std::vector<std::string> const &keys) {
        std::this_thread::sleep_for(Millis(700));
        x.keys(keys);
    }
    // The same for the key that accepts the dialog, pressed again while
    // the chooser stays up.
    void pauseThenAccept(std::string const &window, std::string const &key) {
        std::this_thread::sleep_for(Millis(700));
        x.pressUntilGone(window, {key});
    }
    Programs programs{"zenity"};
};

TEST_F(ZenityFiles, SavesANewNameInAnExistingFolder) {
    std::string const root = makeTree(*session);
    ShownDialog const shown = showAndAnswer(*session, x, {"saveFileDialog", "E2E Save", root + "/new.txt", "Text", "*.txt"},
                                            options(), "E2E Save", [&](std::string const &) { pauseThenAccept("E2E Save", "Return"); });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), "zenity");
    EXPECT_EQ(shown.report.value("result"), root + "/new.txt") << shown.report.describe();
    std::cerr << "screenshot: " << shown.screenshot << "\n";
}

// The OK button takes the preselected file in GTK 3 and GTK 4 alike; Return
// does not in GTK 4, and its location entry completes names while they are
// typed, so a typed path comes out changed now and then.
TEST_F(ZenityFiles, OpensOneAndSeveralFiles) {
    std::string const root = makeTree(*session);
    ShownDialog one = showAndAnswer(*session, x, {"openFileDialog", "E2E Open", root + "/a.txt", "NULL", "0"}, options(),
                                    "E2E Open", [&](std::string const &) { pauseThenAccept("E2E Open", "alt+o"); });
    ASSERT_TRUE(one.shown);
    EXPECT_EQ(one.report.value("result"), root + "/a.txt") << one.report.describe();

    // The list has the keyboard on the preselected a.txt in both
    // generations, and b.txt follows it.
    ShownDialog several =
        showAndAnswer(*session, x, {"openFileDialog", "E2E Open", root + "/a.txt", "NULL", "1"}, options(), "E2E Open",
                      [&](std::string const &) {
                          pauseThen({"shift+Down"});
                          x.pressUntilGone("E2E Open", {"Return"});
                      });
    ASSERT_TRUE(several.shown);
    EXPECT_EQ(several.report.value("result"), root + "/a.txt|" + root + "/b.txt") << several.report.describe();
}

// A folder of files only (GTK 4 lists folders first, GTK 3 among the
// files): with the filter *.txt the list holds a.txt and b.txt, and its last
// row is b.txt.  Were z.png offered, it would be the last row.
TEST_F(ZenityFiles, FilterHidesOtherFiles) {
    std::string const root = session->home() + "/flat";
    ::mkdir(root.c_str(), 0755);
    for (char const *f : {"a.txt", "b.txt", "z.png"}) testkit::writeFile(root + "/" + f, "x");
    ShownDialog shown =
        showAndAnswer(*session, x, {"openFileDialog", "E2E Filter", root + "/a.txt", "Text files", "0", "*.txt"},
                      options(), "E2E Filter", [&](std::string const &) {
                          // GTK 4 fills the list a while after the window shows
                          // and lets keys pass before that: End goes to the same
                          // row however often it is pressed.
                          for (int i = 0; i < 4; ++i) pauseThen({"End"});
                          x.pressUntilGone("E2E Filter", {"Return"});
                      });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("result"), root + "/b.txt") << shown.report.describe();
    std::cerr << "screenshot: " << shown.screenshot << "\n";
}

// The folder comes up selected in its parent; Return would open it, the OK
// button chooses it.
TEST_F(ZenityFiles, SelectsAFolder) {
    std::string const root = makeTree(*session);
    ShownDialog shown = showAndAnswer(*session, x, {"selectFolderDialog", "E2E Folder", root + "/sub"}, options(),
                                      "E2E Folder", [&](std::string const &) { pauseThenAccept("E2E Folder", "alt+o"); });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), "zenity");
    EXPECT_EQ(shown.report.value("result"), root + "/sub") << shown.report.describe();
    std::cerr << "screenshot: " << shown.screenshot << "\n";
}

// Names of the tree written "ROOT/..." in the tables below.
std::string replaceRoot(std::string text, std::string const &root) {
    for (std::size_t at = text.find("ROOT"); at != std::string::npos; at = text.find("ROOT", at + root.size()))
        text.replace(at, 4, root);
    return text;
}

// The process id of a dialog program whose command line holds `text`; 0
// when none runs.
pid_t dialogProcess(std::string const &text) {
    DIR *proc = ::opendir("/proc");
    if (!proc) return 0;
    pid_t found = 0;
    while (dirent *entry = ::readdir(proc)) {
        std::string const dir = std::string("/proc/") + entry->d_name;
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
        if (testkit::readFile(dir + "/comm") != "dialog\n") continue;
        std::string cmdline = testkit::readFile(dir + "/cmdline");
        for (char &ch : cmdline)
            if (ch == '\0') ch = ' ';
        if (cmdline.find(text) != std::string::npos) found = static_cast<pid_t>(std::atol(entry->d_name));
    }
    ::closedir(proc);
    return found;
}

// True while a dialog program runs whose command line holds `text`.
bool dialogRunning(std::string const &text) { return dialogProcess(text) != 0; }

enum class Kind { Save, Open, Folder };

// --- yad, kdialog and python tkinter under Xvfb ---

// The colour of the pixel at x,y of the screen as "#RRGGBB".
std::string pixel(int x, int y) {
    RunResult const r = importArea({x, y, 1, 1}, {"-depth", "8", "txt:-"});
    std::size_t const hash = r.out.rfind('#');
    return hash == std::string::npos ? "" : r.out.substr(hash, 7);
}

// yad's file list, without a window manager at the top left of the
// screen: with no name entry above it (open and folder), the rows of a.txt
// and b.txt are at these heights, and a chosen row turns the blue of
// the Adwaita theme.  The list is filled after the window comes up, so a
// choice is only made once the preselected row shows as chosen.
constexpr int kYadRowX = 320;
constexpr int kYadRowA = 85, kYadRowB = 108;
constexpr char const *kYadChosen = "#3584E4";

void waitChosen(XDriver &x, std::string const &window, int row) {
    Rect const r = x.geometry(window);
    ASSERT_TRUE(waitUntil([&] { return pixel(r.x + kYadRowX, r.y + row) == kYadChosen; }, Millis(10000), Millis(100)))
        << "the row at " << row << " never showed as chosen";
}

// True when the w x h area at x,y of the screen holds something dark: text.
bool hasText(int x, int y, int w, int h) {
    RunResult const r = importArea({x, y, w, h}, {"-colorspace", "gray", "-format", "%[fx:minima]", "info:"});
    return r.exitCode == 0 && !r.out.empty() && std::strtod(r.out.c_str(), nullptr) < 0.5;
}

// KDE's folder dialog fills its tree and its path entry after the window
// comes up, walking down from the parent one level at a time, the path
// entry following; Return before the walk has ended chooses a folder on the
// way.  The entry lies below the tree, at this place in the window; the
// walk has ended once the entry stays the same for a while (the tree above
// it changes whenever a folder on the way does).
void waitKdeFolderPath(XDriver &x, std::string const &window) {
    Rect const r = x.geometry(window);
    ASSERT_TRUE(waitUntil([&] { return hasText(r.x + 193, r.y + 524, 200, 14); }, Millis(10000), Millis(100)))
        << "the folder's path never showed";
    ASSERT_TRUE(waitSettled({r.x + 190, r.y + 518, 600, 26}, Millis(1500), Millis(15000)))
        << "the folder's path never stopped changing";
}

struct DesktopCase : RealBackend {
    // Accepts what the dialog came up with: the default name of a save,
    // the preselected file of an open, the preselected folder.
    // Once the dialog is ready it is photographed again (the screenshot
    // kept shows what was answered).
    std::function<void(XDriver &, Session &, std::string const &window, Kind kind)> accept;
    // Chooses a.txt and b.txt in an open dialog started on a.txt that
    // allows several files.
    std::function<void(XDriver &, Session &, std::string const &window)> chooseTwo;
};

void PrintTo(DesktopCase const &c, std::ostream *out) { *out << c.name; }

std::vector<DesktopCase> desktopCases() {
    return {
        {{"yad", "yad", {"yad"}, {}},
         // The keyboard starts in the side panel, where Return does not
         // accept: the OK button's alt+o does.  The folder dialog shows the
         // folder's own (empty) list, and OK takes the folder shown.
         [](XDriver &x, Session &s, std::string const &w, Kind kind) {
             if (kind == Kind::Open) waitChosen(x, w, kYadRowA);
             s.screenshot();
             x.keys({"alt+o"});
         },
         [](XDriver &x, Session &, std::string const &w) {
             waitChosen(x, w, kYadRowA);
             Rect const r = x.geometry(w);
             x.click(r.x + kYadRowX, r.y + kYadRowA);  // into the list, a.txt stays chosen
             x.keys({"shift+Down"});
             waitChosen(x, w, kYadRowB);
             x.keys({"alt+o"});
         }},
        // The KDE platform theme gives kdialog KDE's own file dialog, the
        // only one with a folder mode.  Its name entry has the keyboard.
        {{"kdialog", "kdialog", {"kdialog"}, {{"QT_QPA_PLATFORMTHEME", "kde"}}},
         [](XDriver &x, Session &s, std::string const &w, Kind kind) {
             if (kind == Kind::Folder) {
                 waitKdeFolderPath(x, w);
                 s.screenshot();
             }
             x.keys({"Return"});
         },
         [](XDriver &x, Session &, std::string const &) {
             x.type("\"a.txt\" \"b.txt\"");  // replaces the preselected name
             x.keys({"Return"});
         }},
        // Tk's entry has the keyboard; with several files allowed it starts
        // empty and takes a Tcl list of names.
        {{"tkinter", "python3-tkinter", {"python3"}, {}},
         [](XDriver &x, Session &, std::string const &, Kind) { x.keys({"Return"}); },
         [](XDriver &x, Session &, std::string const &) {
             x.type("a.txt b.txt");
             x.keys({"Return"});
         }},
    };
}

class DesktopFiles : public E2eTest, public ::testing::WithParamInterface<DesktopCase> {
protected:
    void SetUp() override {
        E2eTest::SetUp();
        for (std::string const &p : GetParam().programs) programs.add(p);
    }
    CallOptions options() { return optionsFor(GetParam(), programs); }
    Programs programs{};
    ShownDialog show(CallArgs const &args, Kind kind) {
        return showAndAnswer(*session, x, args, options(), args[1],
                             [&](std::string const &w) { GetParam().accept(x, *session, w, kind); });
    }
};

// A new name in an existing folder, with the default folder, name and
// filter given (the screenshot is kept for a person to look at).
TEST_P(DesktopFiles, SavesANewNameInAnExistingFolder) {
    std::string const root = makeTree(*session);
    ShownDialog const shown = show({"saveFileDialog", "E2E Save", root + "/new.txt", "Text", "*.txt"}, Kind::Save);
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), GetParam().word) << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), root + "/new.txt") << shown.report.describe();
    std::cerr << "screenshot: " << shown.screenshot << "\n";
}

TEST_P(DesktopFiles, OpensOneFile) {
    std::string const root = makeTree(*session);
    ShownDialog const shown =
        show({"openFileDialog", "E2E Open", root + "/a.txt", "Text files", "0", "*.txt"}, Kind::Open);
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), GetParam().word) << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), root + "/a.txt") << shown.report.describe();
    std::cerr << "screenshot: " << shown.screenshot << "\n";
}

// Each program prints one path a line: the answer is the list joined by "|".
TEST_P(DesktopFiles, OpensSeveralFiles) {
    std::string const root = makeTree(*session);
    ShownDialog const shown =
        showAndAnswer(*session, x, {"openFileDialog", "E2E Several", root + "/a.txt", "NULL", "1"}, options(),
                      "E2E Several", [&](std::string const &w) { GetParam().chooseTwo(x, *session, w); });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), GetParam().word) << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), root + "/a.txt|" + root + "/b.txt") << shown.report.describe();
}

TEST_P(DesktopFiles, SelectsAFolder) {
    std::string const root = makeTree(*session);
    ShownDialog const shown = show({"selectFolderDialog", "E2E Folder", root + "/sub"}, Kind::Folder);
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), GetParam().word) << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), root + "/sub") << shown.report.describe();
    std::cerr << "screenshot: " << shown.screenshot << "\n";
}

INSTANTIATE_TEST_SUITE_P(Real, DesktopFiles, ::testing::ValuesIn(desktopCases()),
                         [](auto const &info) { return info.param.name; });

// With the filter *.txt yad lists a.txt, b.txt and sub: the row above the
// last is b.txt.  Were z.png listed, it would be the last row, and the row
// above it the folder sub, which the OK button would open instead.
TEST_F(E2eTest, YadFilterHidesOtherFiles) {
    std::string const root = makeTree(*session);
    Programs programs{"yad"};
    CallOptions options{{{"PATH", programs.path()}}, {}, true};
    ShownDialog const shown = showAndAnswer(
        *session, x, {"openFileDialog", "E2E Filter", root + "/a.txt", "Text files", "0", "*.txt"}, options,
        "E2E Filter", [&](std::string const &w) {
            waitChosen(x, w, kYadRowA);
            Rect const r = x.geometry(w);
            x.click(r.x + kYadRowX, r.y + kYadRowA);
            x.keys({"End", "Up"});
            waitChosen(x, w, kYadRowB);
            x.keys({"alt+o"});
        });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), "yad") << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), root + "/b.txt") << shown.report.describe();
}

// --- a default path naming a folder ---

// Where the dialog opens, read through its answer: ROOT and ROOT/sub both
// hold the file "a" and the folder "i", and a name typed into the dialog is
// taken relative to the folder it shows.  Started on ROOT/sub, ROOT/sub/ or a file
// in ROOT/sub, every dialog must show ROOT/sub: the programs that split the
// path into folder and name would show ROOT, with "sub" as the name.
// A folder without and with its final slash, a file in it, and the folder
// named relative to the caller's working directory.
enum class DefaultForm { Folder, FolderSlash, FileInFolder, Relative };

constexpr char const *kStartTitle = "E2E Start";

struct FolderDefaultCase {
    std::string backend;
    std::string word;
    std::vector<std::string> programs;
    EnvChanges env;
    Kind kind;
    DefaultForm form;
    // Types `name` in place of the dialog's name or location and accepts;
    // with `name` empty, accepts the folder the dialog shows.
    std::function<void(XDriver &, std::string const &window, Kind kind, std::string const &name)> answer;
    // The folder dialog takes a typed name (else it accepts its folder).
    bool typesFolder;
};

char const *kindName(Kind kind) { return kind == Kind::Save ? "save" : kind == Kind::Open ? "open" : "folder"; }

char const *formName(DefaultForm form) {
    return form == DefaultForm::Folder        ? "folder"
           : form == DefaultForm::FolderSlash ? "folder_slash"
           : form == DefaultForm::Relative    ? "relative"
                                              : "file";
}

void PrintTo(FolderDefaultCase const &c, std::ostream *out) {
    *out << c.backend << " " << kindName(c.kind) << " " << formName(c.form);
}

std::vector<FolderDefaultCase> folderDefaultCases() {
    // The chooser's location entry (ctrl+L; in a save dialog the name
    // entry) takes a name relative to the folder shown, in place of all its
    // text (ctrl+A).  It lets an immediate key go to its completion, hence
    // the pauses; and GTK 4 completes each name typed so far a while later,
    // adding the rest behind the letters typed meanwhile ("a.txt" became
    // "a.txtt", an open answer of no file), so the names typed in place are
    // one letter, of which no shorter part can be completed late.  yad's keyboard starts in the side panel, where ctrl+L
    // does nothing in some versions: a click into the list (below its rows)
    // goes first.  A loaded machine may get the name in before GTK 4 has
    // shown the folder, which then empties the entry: the name is typed
    // again while the dialog stays.
    auto gtk = [](std::string const &saveKey, bool clickList) {
        return [saveKey, clickList](XDriver &x, std::string const &w, Kind kind, std::string const &name) {
            for (int attempt = 0; attempt < 3; ++attempt) {
                std::this_thread::sleep_for(Millis(700));
                // Under load GTK 4 maps its window black and puts its view
                // in place later, emptying a location typed before that.
                if (attempt == 0) waitUntil([&] { return drawn(x.geometry(w)); }, Millis(10000), Millis(200));
                if (clickList) {
                    Rect const r = x.geometry(w);
                    x.click(r.x + kYadRowX, r.y + 250);
                }
                x.keys({"ctrl+l"});
                std::this_thread::sleep_for(Millis(300));
                x.keys({"ctrl+a"});
                x.type(name, 0);
                std::this_thread::sleep_for(Millis(700));
                if (x.pressUntilGone(kStartTitle, {kind == Kind::Save ? saveKey : "alt+o"}, 2)) return;
            }
        };
    };
    // KDE's dialogs have the keyboard in their name entry; the folder
    // dialog is a tree that comes up on its folder, filled a while later.
    auto kdialog = [](XDriver &x, std::string const &w, Kind, std::string const &name) {
        if (name.empty()) {
            waitKdeFolderPath(x, w);
        } else {
            x.keys({"ctrl+a"});
            x.type(name);
        }
        x.pressUntilGone(kStartTitle, {"Return"});
    };
    // Tk's entry has the keyboard; its folder dialog's entry holds the
    // folder shown.
    auto tk = [](XDriver &x, std::string const &, Kind, std::string const &name) {
        if (!name.empty()) {
            x.keys({"ctrl+a", "ctrl+k"});
            x.type(name);
        }
        x.pressUntilGone(kStartTitle, {"Return"});
    };
    struct Backend {
        std::string name, word;
        std::vector<std::string> programs;
        EnvChanges env;
        std::function<void(XDriver &, std::string const &, Kind, std::string const &)> answer;
        bool typesFolder;
    };
    std::vector<Backend> const backends{
        {"zenity", "zenity", {"zenity"}, {}, gtk("Return", false), true},
        {"yad", "yad", {"yad"}, {}, gtk("alt+o", true), true},
        {"kdialog", "kdialog", {"kdialog"}, {{"QT_QPA_PLATFORMTHEME", "kde"}}, kdialog, false},
        {"tkinter", "python3-tkinter", {"python3"}, {}, tk, false},
    };
    std::vector<FolderDefaultCase> cases;
    for (Backend const &b : backends)
        for (Kind kind : {Kind::Save, Kind::Open, Kind::Folder})
            for (DefaultForm form :
                 {DefaultForm::Folder, DefaultForm::FolderSlash, DefaultForm::FileInFolder, DefaultForm::Relative}) {
                // A folder dialog is started on a folder.
                if (kind == Kind::Folder && form == DefaultForm::FileInFolder) continue;
                cases.push_back({b.name, b.word, b.programs, b.env, kind, form, b.answer, b.typesFolder});
            }
    return cases;
}

class FolderDefault : public E2eTest, public ::testing::WithParamInterface<FolderDefaultCase> {};

TEST_P(FolderDefault, OpensTheFolderItself) {
    FolderDefaultCase const &c = GetParam();
    std::string const root = session->home() + "/tree";
    for (std::string const &dir : {root, root + "/i", root + "/sub", root + "/sub/i"}) ::mkdir(dir.c_str(), 0755);
    for (std::string const &file : {root + "/a", root + "/sub/a"}) testkit::writeFile(file, "x");
    std::string const folder = root + "/sub";
    std::string start = c.form == DefaultForm::Relative ? "tree/sub" : c.form == DefaultForm::Folder ? folder : folder + "/";
    // The save dialog's file need not exist; the open dialog's does.
    if (c.form == DefaultForm::FileInFolder) start += c.kind == Kind::Save ? "old.txt" : "a";
    std::string const typed = c.kind == Kind::Save ? "n" : c.kind == Kind::Open ? "a" : c.typesFolder ? "i" : "";
    CallArgs const args = c.kind == Kind::Save   ? CallArgs{"saveFileDialog", "E2E Start", start, "NULL"}
                          : c.kind == Kind::Open ? CallArgs{"openFileDialog", "E2E Start", start, "NULL", "0"}
                                                 : CallArgs{"selectFolderDialog", "E2E Start", start};
    Programs programs{};
    for (std::string const &p : c.programs) programs.add(p);
    CallOptions options{c.env, {}, true};
    options.env["PATH"] = programs.path();
    options.workingDirectory = session->home();
    ShownDialog const shown = showAndAnswer(*session, x, args, options, kStartTitle,
                                            [&](std::string const &w) { c.answer(x, w, c.kind, typed); });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), c.word) << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), typed.empty() ? folder : folder + "/" + typed) << shown.report.describe();
}

INSTANTIATE_TEST_SUITE_P(Real, FolderDefault, ::testing::ValuesIn(folderDefaultCases()), [](auto const &info) {
    return info.param.backend + "_" + kindName(info.param.kind) + "_" + formName(info.param.form);
});

// --- a chosen name holding the "|" that joins several chosen files ---

struct PipeCase : RealBackend {
    bool multiple;
    // Chooses only "a|b.txt", the name the dialog was started on.
    std::function<void(XDriver &, std::string const &window)> choose;
    bool wholePath;  // the answer is the chosen path (else refused: null)
};

void PrintTo(PipeCase const &c, std::ostream *out) { *out << c.name << (c.multiple ? " multiple" : " single"); }

std::vector<PipeCase> pipeCases() {
    // The OK button takes the preselected name in GTK 3 and GTK 4 alike
    // (Return does not in GTK 4); the chooser's completion wants a pause.
    auto zenity = [](XDriver &x, std::string const &) {
        std::this_thread::sleep_for(Millis(700));
        x.pressUntilGone("E2E Pipe", {"alt+o"});
    };
    // "a" and "a|b.txt" are the first two rows of yad's list.
    auto yad = [](XDriver &x, std::string const &w) {
        waitChosen(x, w, kYadRowB);
        x.keys({"alt+o"});
    };
    auto kdialog = [](XDriver &x, std::string const &) { x.keys({"Return"}); };
    auto tkSingle = [](XDriver &x, std::string const &) { x.keys({"Return"}); };
    // With several files allowed Tk's entry starts empty.
    auto tkSeveral = [](XDriver &x, std::string const &) {
        x.type("a|b.txt");
        x.keys({"Return"});
    };
    EnvChanges const kde{{"QT_QPA_PLATFORMTHEME", "kde"}};
    std::vector<PipeCase> cases;
    for (bool multiple : {false, true}) {
        // Alone the name is a path like any other; among several it cannot
        // be told from "…/a" and "b.txt", so the answer is refused rather
        // than naming a file that was not chosen.
        bool const whole = !multiple;
        cases.push_back({{"zenity", "zenity", {"zenity"}, {}}, multiple, zenity, whole});
        cases.push_back({{"yad", "yad", {"yad"}, {}}, multiple, yad, whole});
        cases.push_back({{"kdialog", "kdialog", {"kdialog"}, kde}, multiple, kdialog, whole});
        cases.push_back({{"tkinter", "python3-tkinter", {"python3"}, {}}, multiple, multiple ? tkSeveral : tkSingle, whole});
    }
    return cases;
}

class PipeInName : public E2eTest, public ::testing::WithParamInterface<PipeCase> {};

TEST_P(PipeInName, NeverAnswersAFileThatWasNotChosen) {
    PipeCase const &c = GetParam();
    std::string const folder = session->home() + "/pipes";
    ::mkdir(folder.c_str(), 0755);
    for (char const *f : {"a", "a|b.txt"}) testkit::writeFile(folder + "/" + f, "x");
    Programs const programs(c.programs);
    ShownDialog const shown =
        showAndAnswer(*session, x, {"openFileDialog", "E2E Pipe", folder + "/a|b.txt", "NULL", c.multiple ? "1" : "0"},
                      optionsFor(c, programs), "E2E Pipe", [&](std::string const &w) { c.choose(x, w); });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), c.word) << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), c.wholePath ? folder + "/a|b.txt" : "(null)") << shown.report.describe();
}

INSTANTIATE_TEST_SUITE_P(Real, PipeInName, ::testing::ValuesIn(pipeCases()), [](auto const &info) {
    return info.param.name + (info.param.multiple ? "_multiple" : "_single");
});

// --- dialog's selection boxes ---

struct CursesFileCase {
    std::string name;
    CallArgs args;           // with the tree's root as "ROOT"
    std::string typed;       // appended to the text field before Enter
    std::string expected;    // with ROOT
};

void PrintTo(CursesFileCase const &c, std::ostream *out) { *out << c.name; }

CallArgs withRoot(CallArgs args, std::string const &root) {
    for (std::string &a : args) a = replaceRoot(a, root);
    return args;
}

// The text field starts with the default path; what is typed is added to
// it.  --dselect gets the folder with a final slash and prints it so.
std::vector<CursesFileCase> cursesFileCases() {
    return {
        {"save", {"saveFileDialog", "E2E Save", "ROOT/new.txt", "Text", "*.txt"}, "", "ROOT/new.txt"},
        {"open", {"openFileDialog", "E2E Open", "ROOT/", "NULL", "0"}, "b.txt", "ROOT/b.txt"},
        {"folder", {"selectFolderDialog", "E2E Folder", "ROOT/sub"}, "", "ROOT/sub/"},
    };
}

class CursesFiles : public E2eTest, public ::testing::WithParamInterface<CursesFileCase> {};

TEST_P(CursesFiles, InTheCurrentTerminal) {
    CursesFileCase const &c = GetParam();
    std::string const root = makeTree(*session);
    Programs programs{"dialog"};
    CallOptions const options = cursesOptions(programs);
    CallArgs const args = withRoot(c.args, root);
    TerminalRun const r = runOnTmux(*session, args, options, [&](Tmux &t) {
        // The text field at the bottom shows the start path once drawn.
        ASSERT_TRUE(t.waitFor(args[1]) && t.waitFor(replaceRoot(c.args[2], root))) << t.screen();
        if (!c.typed.empty()) t.type(c.typed);
        t.keys({"Enter"});
    });
    EXPECT_EQ(r.value("backend"), "dialog") << r.screen;
    EXPECT_EQ(r.value("result"), replaceRoot(c.expected, root)) << r.screen;
}

// The call's standard output is no terminal: dialog runs in a new xterm.
// The keys are typed once dialog runs there; it reads what the terminal
// has buffered when it starts reading.
TEST_P(CursesFiles, InANewXterm) {
    CursesFileCase const &c = GetParam();
    std::string const root = makeTree(*session);
    Programs programs{"dialog", "xterm", "bash"};
    CallOptions const options = cursesOptions(programs);
    CallArgs const args = withRoot(c.args, root);
    ShownDialog const shown = showAndAnswer(*session, x, args, options, "morlank", [&](std::string const &) {
        ASSERT_TRUE(waitUntil([&] { return dialogRunning(args[1]); }, Millis(15000))) << "dialog never started";
        if (!c.typed.empty()) x.type(c.typed);
        x.keys({"Return"});
    });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), "dialog") << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), replaceRoot(c.expected, root)) << shown.report.describe();
}

INSTANTIATE_TEST_SUITE_P(Real, CursesFiles, ::testing::ValuesIn(cursesFileCases()),
                         [](auto const &info) { return info.param.name; });

// dialog killed inside its new xterm: the window closes with no answer, and
// the status its line carried out of the window says the program failed.
TEST_F(E2eTest, DialogKilledInANewXtermIsAFailure) {
    std::string const root = makeTree(*session);
    Programs programs{"dialog", "xterm", "bash"};
    CallOptions const options = cursesOptions(programs);
    CallArgs const args = withRoot({"openFileDialog", "E2E Killed", "ROOT/", "NULL", "0"}, root);
    ShownDialog const shown = showAndAnswer(*session, x, args, options, "morlank", [&](std::string const &) {
        pid_t dialog = 0;
        ASSERT_TRUE(waitUntil([&] { return (dialog = dialogProcess(args[1])) != 0; }, Millis(15000)))
            << "dialog never started";
        ASSERT_EQ(::kill(dialog, SIGKILL), 0);
    });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), "dialog") << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), "(null)") << shown.report.describe();
    EXPECT_EQ(shown.report.value("lastError"), "3") << shown.report.describe();
    EXPECT_EQ(shown.report.value("why"), "dialog in its terminal window was killed by signal 9 (Killed)")
        << shown.report.describe();
}

// --- the input box on the process's own terminal ---

// No dialog program at all and a terminal for standard output: the file
// dialogs and the colour chooser ask through the input box on that
// terminal.  An input box answered before ("kept") must still hold its
// answer afterwards.
struct FallbackCase {
    std::string name;
    CallArgs args;        // with ROOT
    std::string prompt;   // the input box's message, as shown
    std::string typed;    // with ROOT
    std::string expected; // with ROOT; "(null)" for none
    std::string rgb;      // the colour chooser's bytes, else ""
};

void PrintTo(FallbackCase const &c, std::ostream *out) { *out << c.name; }

std::vector<FallbackCase> fallbackCases() {
    return {
        {"save", {"saveFileDialog", "E2E Save", "NULL", "NULL"}, "Save file in ", "ROOT/new.txt", "ROOT/new.txt", ""},
        {"save_no_folder", {"saveFileDialog", "E2E Save", "NULL", "NULL"}, "Save file in ", "ROOT/none/new.txt",
         "(null)", ""},
        {"open", {"openFileDialog", "E2E Open", "NULL", "NULL", "0"}, "Open file from ", "ROOT/a.txt", "ROOT/a.txt",
         ""},
        {"open_missing", {"openFileDialog", "E2E Open", "NULL", "NULL", "0"}, "Open file from ", "ROOT/none.txt",
         "(null)", ""},
        {"folder", {"selectFolderDialog", "E2E Folder", "NULL"}, "Select folder from ", "ROOT/sub", "ROOT/sub", ""},
        {"colour", {"colorChooser", "E2E Colour", "#12ab9f"}, "Enter hex rgb color", "#12ab9F", "#12ab9F",
         "18,171,159"},
        {"colour_without_hash", {"colorChooser", "E2E Colour", "#12ab9f"}, "Enter hex rgb color", "12ab9f", "(null)",
         "0,0,0"},
    };
}

class OwnTerminalFallback : public E2eTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(OwnTerminalFallback, AsksThroughTheInputBox) {
    FallbackCase const &c = GetParam();
    std::string const root = makeTree(*session);
    Programs programs{};  // no dialog program at all
    CallOptions options{{{"PATH", programs.path()}}, {{"gulvex_allowCursesDialogs", 0}}, true, "E2E First"};
    constexpr char const *kPrompt = "(esc+enter to cancel): ";
    TerminalRun const r = runOnTmux(*session, withRoot(c.args, root), options, [&](Tmux &t) {
        // The warning about the missing programs comes once, before the
        // first input box.
        ASSERT_TRUE(t.waitFor("press enter to continue")) << t.screen();
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor("First answer")) << t.screen();
        t.type("kept");
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor(c.prompt)) << t.screen();
        std::string const screen = t.screen();
        EXPECT_NE(screen.find(c.args[1]), std::string::npos) << screen;  // the title
        t.type(replaceRoot(c.typed, root));
        t.keys({"Enter"});
    });
    auto value = [&](char const *key) { return r.report.count(key) ? r.report.at(key) : "(none)"; };
    EXPECT_EQ(value("backend"), "basicinput") << r.screen;
    EXPECT_EQ(value("first"), "kept") << r.screen;
    EXPECT_EQ(value("result"), replaceRoot(c.expected, root)) << r.screen;
    if (!c.rgb.empty()) {
        EXPECT_EQ(value("rgb"), c.rgb) << r.screen;
    }
    EXPECT_EQ(value("inputBuffer"), "kept") << r.screen;
    EXPECT_NE(r.screen.find(kPrompt + replaceRoot(c.typed, root)), std::string::npos) << r.screen;
}

INSTANTIATE_TEST_SUITE_P(Real, OwnTerminalFallback, ::testing::ValuesIn(fallbackCases()),
                         [](auto const &info) { return info.param.name; });

}  // namespace
}  // namespace e2e
