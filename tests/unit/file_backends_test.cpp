// The three file dialogs through every backend: stand-ins on a restricted
// PATH record what each program received, and reply with answers naming a
// real temporary tree.
#include "gulvex.h"
#include "unit/file_helpers.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

using filetest::answerFrom;
using filetest::dialogCalls;
using filetest::res;
using testkit::Reply;
using testkit::StandIns;
using testkit::writeFile;
using Args = std::vector<std::string>;

namespace {

char const *const kNotes[] = {"*.txt", "*.md"};
char const *const kTxt[] = {"*.txt"};

// Each dialog once: save with title, path and two patterns; open with
// multiple selection, a directory as default and one pattern; folder from a
// relative path (a folder: it reaches the program with a final slash).  `answers` are what the program prints for each.
struct ThreeCalls {
    // In the order of the calls. Each text goes to the program's output as it stands, so it
    // carries its own line ends.
    std::string save, open, folder;
};

// Makes the three calls inside the scenario process and joins their results with line ends. The
// answer file is rewritten before each call, so that one registered reply, which reads the file
// when the program runs, can serve all three. The tests rely on this order when they index the
// recorded calls 0, 1 and 2.
std::string runThree(filetest::Tree const &tree, std::string const &answerFile, ThreeCalls const &answers) {
    std::string r;
    writeFile(answerFile, answers.save);
    r += res(gulvex_saveFileDialog("T", tree.at("new.txt").c_str(), 2, kNotes, "Notes")) + "\n";
    writeFile(answerFile, answers.open);
    // The null title and null description show what each backend does without them: kdialog drops
    // `--title` and names the filter by its pattern, zenity still gets an empty `--title=`, and
    // yad gets no title at all.
    r += res(gulvex_openFileDialog(nullptr, (tree.root + "/").c_str(), 1, kTxt, nullptr, 1)) + "\n";
    writeFile(answerFile, answers.folder);
    // This has to come before the folder call: "dir" is relative, and it is recognised as a
    // folder, and so given its final slash, only from inside the tree.
    if (::chdir(tree.root.c_str()) != 0) return "chdir failed";
    r += res(gulvex_selectFolderDialog("T", "dir"));
    return r;
}

}  // namespace

TEST(FileBackends, Kdialog) {
    filetest::Tree tree;
    StandIns s;
    std::string const answer = s.file("answer");
    // Registered before any answer exists. The reply names the file, not its content, which is why
    // `runThree` can change the answer between calls.
    s.add("kdialog", {answerFrom(answer)});
    std::string const a = tree.at("a.txt"), b = tree.at("b.txt");
    auto out = testkit::runScenario(filetest::graphic(s), [&] {
        return runThree(tree, answer, {tree.at("new.txt") + "\n", a + "\n" + b + "\n", tree.at("dir") + "\n"});
    });
    // The two lines that the open dialog printed come back as one text joined by a bar, and the
    // last line end of each answer is gone: "a\nb\n" becomes "a|b".
    EXPECT_EQ(out.value, tree.at("new.txt") + "\n" + a + "|" + b + "\n" + tree.at("dir"));
    auto calls = dialogCalls(s, "kdialog");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].args, (Args{"--getsavefilename", tree.at("new.txt"), "Notes (*.txt *.md)", "--title", "T"}));
    // Without a description the patterns stand in for it, hence "*.txt (*.txt)".
    // `--separate-output` makes kdialog print one path per line, the form that the answer above
    // imitates.
    EXPECT_EQ(calls[1].args, (Args{"--getopenfilename", tree.root + "/", "*.txt (*.txt)", "--multiple", "--separate-output"}));
    // The caller passed the relative "dir", but the program is expected to receive the absolute
    // path with a final slash.
    EXPECT_EQ(calls[2].args, (Args{"--getexistingdirectory", tree.at("dir/"), "--title", "T"}));
}

TEST(FileBackends, ZenityFamily) {
    for (std::string program : {"zenity", "matedialog", "qarma"}) {
        filetest::Tree tree;
        StandIns s;
        std::string const answer = s.file("answer");
        // The first reply serves only a call with `--version`, so a version probe never reads the
        // answer file. The probes are not among the calls that `dialogCalls` returns, which is why
        // exactly three are expected.
        s.add(program, {Reply{"3.44.0\n", 0, "", "--version", ""}, answerFrom(answer)});
        std::string const a = tree.at("a.txt"), b = tree.at("b.txt");
        auto out = testkit::runScenario(filetest::graphic(s), [&] {
            return runThree(tree, answer, {tree.at("new.txt") + "\n", a + "\n" + b + "\n", tree.at("dir") + "/\n"});
        });
        // The folder answer ends in a slash here and keeps it, while the kdialog test answers
        // without one and gets none: the library returns the program's spelling and strips only
        // the line end.
        EXPECT_EQ(out.value, tree.at("new.txt") + "\n" + a + "|" + b + "\n" + tree.at("dir") + "/") << program;
        auto calls = dialogCalls(s, program);
        ASSERT_EQ(calls.size(), 3u) << program;
        EXPECT_EQ(calls[0].args, (Args{"--file-selection", "--save", "--confirm-overwrite", "--title=T",
                                       "--filename=" + tree.at("new.txt"), "--file-filter=Notes | *.txt *.md",
                                       "--file-filter=All files | *"}))
            << program;
        // The separator is a real line end inside the argument, not a backslash and an n. With no
        // description the filter is a space and the pattern without a bar, and the filter for all
        // files is still added after it.
        EXPECT_EQ(calls[1].args, (Args{"--file-selection", "--multiple", "--separator=\n", "--title=", "--filename=" + tree.root + "/",
                                       "--file-filter= *.txt", "--file-filter=All files | *"}))
            << program;
        EXPECT_EQ(calls[2].args, (Args{"--file-selection", "--directory", "--title=T", "--filename=" + tree.at("dir/")})) << program;
    }
}

TEST(FileBackends, Yad) {
    filetest::Tree tree;
    StandIns s;
    std::string const answer = s.file("answer");
    // No reply for `--version` is registered here, unlike for the zenity family: yad is used
    // without one.
    s.add("yad", {answerFrom(answer)});
    std::string const a = tree.at("a.txt"), b = tree.at("b.txt");
    auto out = testkit::runScenario(filetest::graphic(s), [&] {
        return runThree(tree, answer, {tree.at("new.txt") + "\n", a + "\n" + b + "\n", tree.at("dir") + "\n"});
    });
    EXPECT_EQ(out.value, tree.at("new.txt") + "\n" + a + "|" + b + "\n" + tree.at("dir"));
    auto calls = dialogCalls(s, "yad");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].args, (Args{"--file", "--save", "--confirm-overwrite", "--title=T",
                                   "--filename=" + tree.at("new.txt"), "--file-filter=Notes | *.txt *.md",
                                   "--file-filter=All files | *"}));
    // Unlike zenity, yad gets no `--title=` for a null title; the filters and the separator are
    // the same.
    EXPECT_EQ(calls[1].args, (Args{"--file", "--multiple", "--separator=\n", "--filename=" + tree.root + "/", "--file-filter= *.txt",
                                   "--file-filter=All files | *"}));
    EXPECT_EQ(calls[2].args, (Args{"--file", "--directory", "--title=T", "--filename=" + tree.at("dir/")}));
}

TEST(FileBackends, Python3) {
    filetest::Tree tree;
    StandIns s;
    std::string const answer = s.file("answer");
    s.add("python3", {answerFrom(answer)});
    std::string const a = tree.at("a.txt"), b = tree.at("b.txt");
    auto out = testkit::runScenario(filetest::graphic(s), [&] {
        return runThree(tree, answer, {tree.at("new.txt") + "\n", a + "\n" + b + "\n", tree.at("dir") + "\n"});
    });
    EXPECT_EQ(out.value, tree.at("new.txt") + "\n" + a + "|" + b + "\n" + tree.at("dir"));
    auto calls = dialogCalls(s, "python3");
    ASSERT_EQ(calls.size(), 3u);
    // Common start of the three scripts. The search path is cut down to absolute entries before
    // tkinter is imported; after the import it would be too late to keep a module of the working
    // directory from being loaded.
    std::string const head = "import sys;sys.path=[p for p in sys.path if p[:1]=='/'];import tkinter;from tkinter import filedialog;root=tkinter.Tk();root.withdraw();";
    // The default path is split for Tk, which takes folder and file name apart: "new.txt" in the
    // tree becomes `initialdir` with the root and `initialfile` with the name. `-S` keeps python
    // from importing its site module at startup, which happens before the script's first line.
    EXPECT_EQ(calls[0].args, (Args{"-S", "-c",
                                   head + "res=filedialog.asksaveasfilename(title='T',initialdir='" + tree.root +
                                       "',initialfile='new.txt',filetypes=(('Notes',('*.txt','*.md',)),"
                                       "('All files','*')));\nif not isinstance(res, tuple):\n\tprint(res)\n"}));
    EXPECT_EQ(calls[1].args,
              (Args{"-S", "-c",
                    head + "lFiles=filedialog.askopenfilename(multiple=1,initialdir='" + tree.root +
                        "',filetypes=(('',('*.txt',)),('All files','*')));\nif not isinstance(lFiles, tuple):\n"
                        "\tprint(lFiles)\nelse:\n\tlFilesString=''\n\tfor lFile in lFiles:\n"
                        "\t\tlFilesString+=str(lFile)+chr(10)\n\tprint(lFilesString[:-1])\n"}));
    // The folder goes to `initialdir` whole, with no split into folder and name, and stays
    // relative as the caller wrote it. Only the final slash is added, whereas kdialog, zenity and
    // yad get an absolute path.
    EXPECT_EQ(calls[2].args, (Args{"-S", "-c",
                                   head + "res=filedialog.askdirectory(title='T',initialdir='dir/');\n"
                                          "if not isinstance(res, tuple):\n\tprint(res)\n"}));
}

TEST(FileBackends, Python2) {
    filetest::Tree tree;
    StandIns s;
    std::string const answer = s.file("answer");
    Reply reply = answerFrom(answer);
    // Goes in front of the normal reply and writes down the encoding variable that python 2 was
    // started with. Each run overwrites the file, so after the three calls it holds the value of
    // the last one.
    reply.script = "echo \"$PYTHONIOENCODING\" > '" + s.file("encoding") + "'\n" + reply.script;
    s.add("python2", {reply});
    auto out = testkit::runScenario(filetest::graphic(s), [&] {
        return runThree(tree, answer, {tree.at("new.txt") + "\n", tree.at("a.txt") + "\n", tree.at("dir") + "\n"});
    });
    EXPECT_EQ(out.value, tree.at("new.txt") + "\n" + tree.at("a.txt") + "\n" + tree.at("dir"));
    EXPECT_EQ(testkit::readFile(s.file("encoding")), "utf-8\n");
    auto calls = dialogCalls(s, "python2");
    ASSERT_EQ(calls.size(), 3u);
    std::string const head = "import sys;sys.path=[p for p in sys.path if p[:1]=='/'];import Tkinter,tkFileDialog;root=Tkinter.Tk();root.withdraw();";
    // Only the script, at index 2 behind the two options, is compared. It differs from the python
    // 3 script in the module names and in `print res`, a statement without parentheses that python
    // 3 would reject.
    EXPECT_EQ(calls[0].args[2], head + "res=tkFileDialog.asksaveasfilename(title='T',initialdir='" + tree.root +
                                    "',initialfile='new.txt',filetypes=(('Notes',('*.txt','*.md',)),"
                                    "('All files','*')));\nif not isinstance(res, tuple):\n\tprint res \n");
    EXPECT_NE(calls[1].args[2].find("lFiles=tkFileDialog.askopenfilename(multiple=1,"), std::string::npos);
    EXPECT_NE(calls[1].args[2].find("\tprint lFilesString[:-1]\n"), std::string::npos);
    // The python 2 folder script prints the result directly, without the tuple test that the save
    // script has.
    EXPECT_EQ(calls[2].args[2], head + "print tkFileDialog.askdirectory(title='T',initialdir='dir/')");

    // On macOS, outside a terminal, python 2 runs interactively and brings
    // its window to the front.
    StandIns mac;
    mac.add("python2", {answerFrom(mac.file("answer"))});
    writeFile(mac.file("answer"), "");
    auto env = filetest::graphic(mac);
    // This variable makes the library take the system for macOS, so its macOS branch can run on
    // any machine. Without DISPLAY, no X display can be the reason that python 2 is chosen.
    env.env["GVX_TEST_SYSNAME"] = "Darwin";
    env.env["DISPLAY"] = std::nullopt;
    testkit::runScenario(env, [&] { return res(gulvex_selectFolderDialog("T", nullptr)); });
    auto macCalls = dialogCalls(mac, "python2");
    ASSERT_EQ(macCalls.size(), 1u);
    // The extra `-i` in front moves every later argument by one, so the script is at index 3 here
    // instead of 2.
    EXPECT_EQ(macCalls[0].args[0], "-i");
    EXPECT_NE(macCalls[0].args[3].find("os.system('''/usr/bin/osascript -e 'tell app \"Finder\" to set frontmost"),
              std::string::npos);
}

TEST(FileBackends, AppleScript) {
    // The pair checks that versions are compared part by part: read as decimal numbers, 10.15
    // would be smaller than 10.8 and would wrongly get the older form of the script.
    for (std::string version : {"10.8", "10.15"}) {
        filetest::Tree tree;
        StandIns s;
        std::string const answer = s.file("answer");
        Reply reply = answerFrom(answer);
        // osascript is started as `-e` and then a script line, so `$2` is the first line. The
        // version question is answered and ended here, before the normal reply could print the
        // answer file in its place.
        reply.script = "case \"$2\" in 'set osver'*) echo " + version + "; exit 0;; esac\n" + reply.script;
        s.add("osascript", {reply});
        auto env = filetest::graphic(s);
        env.env["GVX_TEST_SYSNAME"] = "Darwin";
        env.env["DISPLAY"] = std::nullopt;
        char const *const images[] = {"*.png", "*.jpg"};
        std::string const a = tree.at("a.txt"), b = tree.at("b.txt");
        auto out = testkit::runScenario(env, [&] {
            std::string r;
            writeFile(answer, tree.at("new.txt") + "\n");
            r += res(gulvex_saveFileDialog("T", "/Users/u/report.txt", 0, nullptr, nullptr)) + "\n";
            // The results of this call and the next are dropped; they are made for their
            // arguments. One default path has only a folder part, the other only a file name, and
            // each must leave out the clause for the missing part.
            gulvex_saveFileDialog(nullptr, "/Users/u/", 0, nullptr, nullptr);
            gulvex_saveFileDialog(nullptr, "report.txt", 0, nullptr, nullptr);
            // The answer already has the bar between the paths, because the AppleScript for a
            // multiple selection joins them itself, where the other programs print one path per
            // line.
            writeFile(answer, a + "|" + b + "\n");
            r += res(gulvex_openFileDialog("T", "/Users/u/a.txt", 2, images, "Images", 1)) + "\n";
            writeFile(answer, a + "\n");
            r += res(gulvex_openFileDialog(nullptr, "/Users/u/a.txt", 0, nullptr, nullptr, 0)) + "\n";
            writeFile(answer, tree.at("dir") + "/\n");
            r += res(gulvex_selectFolderDialog("T", "/Users/u/a.txt"));
            return r;
        });
        EXPECT_EQ(out.value, tree.at("new.txt") + "\n" + a + "|" + b + "\n" + a + "\n" + tree.at("dir") + "/");
        auto calls = dialogCalls(s, "osascript");
        ASSERT_EQ(calls.size(), 6u) << version;
        bool const old = version == "10.8";
        // Builds the full argument list around the lines that matter. The older version wraps them
        // in a `tell` block, four arguments in front and two behind, and addresses Finder for the
        // save dialog but System Events for the other two. The lines that close the `try` block
        // are the same for both versions.
        auto framed = [&](bool save, Args script) {
            Args all;
            if (old) all = {"-e", save ? "tell application \"Finder\"" : "tell application \"System Events\"", "-e",
                            "Activate"};
            all.insert(all.end(), script.begin(), script.end());
            for (char const *line : {"on error number -128", "end try"}) all.insert(all.end(), {"-e", line});
            if (old) all.insert(all.end(), {"-e", "end tell"});
            return all;
        };
        EXPECT_EQ(calls[0].args, framed(true, {"-e", "try", "-e",
                                               "POSIX path of ( choose file name with prompt \"T\" default location "
                                               "\"/Users/u\" default name \"report.txt\" )"}));
        // The dialog's line follows `-e`, `try`, `-e`, so it is at index 3; the older version's
        // four arguments in front move it to 7.
        EXPECT_EQ(calls[1].args[old ? 7 : 3], "POSIX path of ( choose file name default location \"/Users/u\" )");
        EXPECT_EQ(calls[2].args[old ? 7 : 3], "POSIX path of ( choose file name default name \"report.txt\" )");
        // Patterns become bare extensions, "*.png" to "png", and the description "Images" does not
        // appear. Of "/Users/u/a.txt" only the folder is used, since the dialog for opening is
        // given no default name.
        EXPECT_EQ(calls[3].args,
                  framed(false, {"-e", "try", "-e",
                                 "set mylist to choose file with prompt \"T\" default location \"/Users/u\" of type "
                                 "{\"png\",\"jpg\"} multiple selections allowed true ",
                                 "-e", "set mystring to POSIX path of item 1 of mylist", "-e",
                                 "repeat with  i from 2 to the count of mylist", "-e", "set mystring to mystring & \"|\"",
                                 "-e", "set mystring to mystring & POSIX path of item i of mylist", "-e", "end repeat",
                                 "-e", "mystring"}));
        // With single selection the script is one expression, without the list and the loop that
        // joins the paths.
        EXPECT_EQ(calls[4].args, framed(false, {"-e", "try", "-e", "POSIX path of ( choose file default location "
                                                                   "\"/Users/u\" )"}));
        // The folder's default path is used whole.
        EXPECT_EQ(calls[5].args, framed(false, {"-e", "try", "-e",
                                                "POSIX path of ( choose folder with prompt \"T\" default location "
                                                "\"/Users/u/a.txt\" )"}));
    }
}

TEST(FileBackends, XdialogAndThePythonItOutranks) {
    filetest::Tree tree;
    StandIns s;
    std::string const answer = s.file("answer");
    s.add("Xdialog", {answerFrom(answer, ">&2")});  // Xdialog writes the choice on its error output
    auto out = testkit::runScenario(filetest::graphic(s), [&] {
        std::string r;
        writeFile(answer, tree.at("new.txt") + "\n");
        r += res(gulvex_saveFileDialog("T", tree.at("new.txt").c_str(), 2, kNotes, "Notes")) + "\n";
        writeFile(answer, tree.at("a.txt") + "\n");
        r += res(gulvex_openFileDialog(nullptr, nullptr, 0, nullptr, nullptr, 1)) + "\n";
        writeFile(answer, tree.at("dir") + "\n");
        r += res(gulvex_selectFolderDialog(nullptr, "/tmp"));
        return r;
    });
    EXPECT_EQ(out.value, tree.at("new.txt") + "\n" + tree.at("a.txt") + "\n" + tree.at("dir"));
    auto calls = dialogCalls(s, "Xdialog");
    ASSERT_EQ(calls.size(), 3u);
    // The patterns and their description were passed to the call but are absent here: Xdialog's
    // file selection gets only the path to start from.
    EXPECT_EQ(calls[0].args, (Args{"--title", "T", "--fselect", tree.at("new.txt"), "0", "60"}));
    // A null default path becomes the working directory, written "./".
    EXPECT_EQ(calls[1].args, (Args{"--fselect", "./", "0", "60"}));
    EXPECT_EQ(calls[2].args, (Args{"--dselect", "/tmp/", "0", "60"}));

    // With python usable too, save and folder keep Xdialog; open prefers python.
    StandIns both;
    // No replies are needed, since the calls below are queries and open no dialog.
    both.add("Xdialog").add("python3");
    auto words = testkit::runScenario(filetest::graphic(both), [] {
        // The title "gulvex_query" turns a call into a question about which program would be used.
        // The word is in `gulvex_response`, which the next call overwrites, so it has to be added
        // before that call is made.
        std::string r = gulvex_saveFileDialog("gulvex_query", nullptr, 0, nullptr, nullptr) ? "1 " : "0 ";
        r += gulvex_response;
        r += gulvex_openFileDialog("gulvex_query", nullptr, 0, nullptr, nullptr, 0) ? " 1 " : " 0 ";
        r += gulvex_response;
        r += gulvex_selectFolderDialog("gulvex_query", nullptr) ? " 1 " : " 0 ";
        return r + gulvex_response;
    });
    EXPECT_EQ(words.value, "1 xdialog 1 python3-tkinter 1 xdialog");
}

TEST(FileBackends, DialogInThisTerminal) {
    filetest::Tree tree;
    StandIns s;
    std::string const answer = s.file("answer");
    s.add("dialog", {answerFrom(answer, ">&2")});
    auto env = filetest::graphic(s);
    env.env["DISPLAY"] = std::nullopt;
    auto out = testkit::runOnTerminal(
        env,
        [&] {
            // Set inside the scenario, where the library runs. Without it the library does not
            // consider dialog at all.
            gulvex_allowCursesDialogs = 1;
            std::string r;
            writeFile(answer, tree.at("new.txt") + "\n");
            if (::chdir(tree.root.c_str()) != 0) return std::string("chdir failed");
            r += res(gulvex_saveFileDialog("T", "report.txt", 0, nullptr, nullptr)) + "\n";
            // Both files exist, but no file has the joined text as its name, so the call returns
            // null although multiple selection is on. The next call, with a single path, shows
            // that the setting itself is not what fails.
            writeFile(answer, tree.at("a.txt") + "|" + tree.at("b.txt") + "\n");
            r += res(gulvex_openFileDialog(nullptr, nullptr, 0, nullptr, nullptr, 1)) + "\n";
            writeFile(answer, tree.at("a.txt") + "\n");
            r += res(gulvex_openFileDialog(nullptr, nullptr, 0, nullptr, nullptr, 1)) + "\n";
            writeFile(answer, tree.at("dir") + "/\n");
            r += res(gulvex_selectFolderDialog(nullptr, "dir"));
            return r;
        },
        [](testkit::Terminal &) {});
    // dialog picks one file: a bar in its answer is part of one path.
    EXPECT_EQ(out.value, tree.at("new.txt") + "\n(null)\n" + tree.at("a.txt") + "\n" + tree.at("dir") + "/");
    auto calls = dialogCalls(s, "dialog");
    ASSERT_EQ(calls.size(), 4u);
    std::string const help = "tab: focus | /: populate | spacebar: fill text field | ok: TEXT FIELD ONLY";
    // A bare file name gets "./" in front, so that the program sees a path in the working
    // directory.
    EXPECT_EQ(calls[0].args, (Args{"--title", "T", "--backtitle", help, "--fselect", "./report.txt", "0", "60"}));
    EXPECT_EQ(calls[1].args, (Args{"--backtitle", help, "--fselect", "./", "0", "60"}));
    // The folder gets its final slash but no "./" in front, unlike the file name above. Call 2 is
    // left out because it was made with the same arguments as call 1.
    EXPECT_EQ(calls[3].args, (Args{"--backtitle", help, "--dselect", "dir/", "0", "60"}));
}

TEST(FileBackends, DialogInANewTerminalWindow) {
    filetest::Tree tree;
    StandIns s;
    std::string const answer = s.file("answer");
    s.add("dialog", {answerFrom(answer, ">&2")});
    // The terminal runs its script on a pseudo-terminal of its own, as a
    // real window would (dialog draws on /dev/tty).
    Reply window;
    // Drops arguments until `-e` is the first, which makes `$2` bash, `$3` its `-c` and `$4` the
    // command line. Passing that command through the exported X spares it another round of
    // quoting. All output is discarded, so the answer cannot reach the library through the
    // window's own output.
    window.script = "while [ \"$1\" != -e ]; do shift; done; X=\"$4\"; export X\n"
                    "/usr/bin/script -qec 'bash -c \"$X\"' /dev/null >/dev/null 2>&1; exit 0";
    // The real bash is needed twice: the library starts it in the window, and the window's script
    // runs it on the pseudo-terminal.
    s.add("xterm", {window}).real("bash");
    // The window opens on the display; no graphic program is installed.
    auto env = filetest::graphic(s);
    auto out = testkit::runScenario(env, [&] {
        gulvex_allowCursesDialogs = 1;
        writeFile(answer, tree.at("new.txt") + "\n");
        // The `$1` in the title passes through the shells on the way to dialog. It must arrive as
        // these two characters; an expansion in any of them would change the title expected below.
        std::string r = res(gulvex_saveFileDialog("T$1", nullptr, 0, nullptr, nullptr)) + "\n";
        writeFile(answer, tree.at("dir") + "\n");
        return r + res(gulvex_selectFolderDialog(nullptr, "/tmp"));
    });
    EXPECT_EQ(out.value, tree.at("new.txt") + "\n" + tree.at("dir"));
    auto calls = dialogCalls(s, "dialog");
    ASSERT_EQ(calls.size(), 2u);
    std::string const help = "tab: focus | /: populate | spacebar: fill text field | ok: TEXT FIELD ONLY";
    // No default path: the home directory.
    EXPECT_EQ(calls[0].args, (Args{"--title", "T$1", "--backtitle", help, "--fselect", s.root() + "/", "0", "60"}));
    EXPECT_EQ(calls[1].args, (Args{"--backtitle", help, "--dselect", "/tmp/", "0", "60"}));
    auto terminals = s.callsOf("xterm");
    ASSERT_EQ(terminals.size(), 2u);
    // Only the fixed front part is compared, the nine arguments up to bash's `-c`. The tenth is
    // the command line itself, whose effect is checked through the arguments that dialog received.
    EXPECT_EQ(Args(terminals[0].args.begin(), terminals[0].args.begin() + 9),
              (Args{"-fa", "DejaVu Sans Mono", "-fs", "10", "-title", "morlank", "-e", "bash", "-c"}));
}

TEST(FileBackends, QueryWords) {
    struct Case {
        std::vector<std::string> programs;
        bool darwin, curses, display;
        std::string expected;  // save, open, folder: "1 word" or "0 word"
    } const cases[] = {
        {{"osascript"}, true, false, false, "1 applescript|1 applescript|1 applescript"},
        {{"kdialog"}, false, false, true, "1 kdialog|1 kdialog|1 kdialog"},
        {{"zenity", "kdialog"}, false, false, true, "1 zenity|1 zenity|1 zenity"},  // kdialog only on KDE then
        {{"matedialog", "qarma"}, false, false, true, "1 matedialog|1 matedialog|1 matedialog"},
        {{"qarma", "yad"}, false, false, true, "1 qarma|1 qarma|1 qarma"},
        {{"yad", "python3"}, false, false, true, "1 yad|1 yad|1 yad"},
        {{"python3", "python2"}, false, false, true, "1 python3-tkinter|1 python3-tkinter|1 python3-tkinter"},
        {{"python2", "dialog", "xterm"}, false, true, true, "1 python2-tkinter|1 python2-tkinter|1 python2-tkinter"},
        {{"dialog", "xterm"}, false, true, true, "0 dialog|0 dialog|0 dialog"},
        // A terminal window needs a display to open on, a prompt a terminal:
        // without either, nothing can ask.
        {{"dialog", "xterm"}, false, true, false, "0 no_solution|0 no_solution|0 no_solution"},
        {{"dialog", "xterm"}, false, false, true, "1 gxmessage|1 gxmessage|1 gxmessage"},  // curses not allowed
    };
    for (Case const &c : cases) {
        StandIns s;
        for (std::string const &p : c.programs) s.add(p);
        // gxmessage is present in every row, so a row that names another program also shows that
        // it ranks above gxmessage. Only the last row falls back to it, and the row without a
        // display does not, as it needs one too.
        s.add("gxmessage").real("bash");
        auto env = filetest::graphic(s);
        if (c.darwin) env.env["GVX_TEST_SYSNAME"] = "Darwin";
        if (!c.display) env.env["DISPLAY"] = std::nullopt;
        auto out = testkit::runScenario(env, [&] {
            gulvex_allowCursesDialogs = c.curses;
            std::string r = gulvex_saveFileDialog("gulvex_query", nullptr, 0, nullptr, nullptr) ? "1 " : "0 ";
            r += gulvex_response;
            r += gulvex_openFileDialog("gulvex_query", nullptr, 0, nullptr, nullptr, 1) ? "|1 " : "|0 ";
            r += gulvex_response;
            r += gulvex_selectFolderDialog("gulvex_query", nullptr) ? "|1 " : "|0 ";
            return r + gulvex_response;
        });
        // The first program's name tells which row failed. It is not unique, since three rows
        // begin with dialog, so the expected text has to tell those apart.
        EXPECT_EQ(out.value, c.expected) << c.programs[0];
        // A query shows nothing: no program of any name ran but the probes.
        for (std::string const &p : c.programs) EXPECT_TRUE(dialogCalls(s, p).empty()) << c.programs[0] << ": " << p;
        EXPECT_TRUE(dialogCalls(s, "gxmessage").empty()) << c.programs[0];
    }
}

namespace {

// The argument after `option`; "(missing)" when there is none.
std::string after(Args const &args, std::string const &option) {
    // Stops one before the end, so an option that is the last argument counts as having no value.
    // Writing the bound as `i + 1` also keeps it right for an empty list, where `size() - 1` would
    // wrap around.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == option) return args[i + 1];
    return "(missing)";
}

// The text of the argument that begins with `prefix`, after it.
std::string valueOf(Args const &args, std::string const &prefix) {
    // `rfind` with position 0 can match only at the very beginning, so a prefix further inside an
    // argument does not count. The first argument that matches wins.
    for (std::string const &a : args)
        if (a.rfind(prefix, 0) == 0) return a.substr(prefix.size());
    return "(missing)";
}

// The keyword arguments of the tkinter dialog in a python script.
std::string tkArguments(Args const &args) {
    // The script is the last argument, behind the options, so the list must not be empty.
    std::string const &script = args.back();
    // Looks for the call and not just the module name, which also occurs in the import line. From
    // `res=filedialog.askdirectory(initialdir='R/dir/');` the result is `initialdir='R/dir/'`. A
    // failed search is handed on as `npos` to the end, and the end is sought as `);` because a
    // bare parenthesis may close an inner tuple.
    std::size_t const open = script.find("filedialog.ask");
    std::size_t const from = open == std::string::npos ? open : script.find('(', open);
    std::size_t const to = from == std::string::npos ? from : script.find(");", from);
    return to == std::string::npos ? "(missing)" : script.substr(from + 1, to - from - 1);
}

}  // namespace

// Each dialog started on a folder (without and with its final slash), an
// existing file and a missing name, in that order: save, open, folder.  A
// folder reaches every program as a folder, with its final slash, so that
// none opens the folder above it with the folder's name as the file name;
// any other default path reaches it as the caller wrote it.
TEST(FileBackends, ADefaultNamingAFolderStartsInThatFolder) {
    struct Case {
        std::string program;
        std::string answerStream;                  // where the stand-in prints its (empty) answer
        std::function<std::string(Args const &)> start;  // the start path the program got
        std::vector<std::string> expected;         // with R for the tree's root
    };
    auto zenityStart = [](Args const &a) { return valueOf(a, "--filename="); };
    // One entry for each name tried, in the order of the loop below: "dir", "dir/", "a.txt",
    // "none". The first two must look alike, and the missing name gets no slash.
    std::vector<std::string> const asGiven{"R/dir/", "R/dir/", "R/a.txt", "R/none"};
    // Builds the twelve expected start paths: the first list serves both save and open, the second
    // the folder dialog.
    auto thrice = [](std::vector<std::string> const &save, std::vector<std::string> const &folder) {
        std::vector<std::string> out = save;
        out.insert(out.end(), save.begin(), save.end());
        out.insert(out.end(), folder.begin(), folder.end());
        return out;
    };
    // Each row pairs a program with the way to find the start path in its arguments. kdialog has
    // it right after the option that names the dialog, at index 1.
    std::vector<Case> const cases{
        {"zenity", "", zenityStart, thrice(asGiven, asGiven)},
        {"yad", "", zenityStart, thrice(asGiven, asGiven)},
        {"kdialog", "", [](Args const &a) { return a.size() > 1 ? a[1] : "(missing)"; }, thrice(asGiven, asGiven)},
        // Xdialog's folder selection always gets a final slash.
        {"Xdialog", ">&2",
         [](Args const &a) { return after(a, a.size() > 1 && a[0] == "--dselect" ? "--dselect" : "--fselect"); },
         thrice(asGiven, {"R/dir/", "R/dir/", "R/a.txt/", "R/none/"})},
        // Tk's save and open dialogs take the folder and the file name apart.
        {"python3", "", tkArguments,
         thrice({"initialdir='R/dir',", "initialdir='R/dir',", "initialdir='R',initialfile='a.txt',",
                 "initialdir='R',initialfile='none',"},
                {"initialdir='R/dir/'", "initialdir='R/dir/'", "initialdir='R/a.txt'", "initialdir='R/none'"})},
    };
    for (Case const &c : cases) {
        filetest::Tree tree;
        StandIns s;
        std::string const answer = s.file("answer");
        // An empty answer is enough, as only the arguments are examined and the results of the
        // calls are dropped.
        writeFile(answer, "");
        s.add(c.program, {answerFrom(answer, c.answerStream)});
        testkit::runScenario(filetest::graphic(s), [&] {
            // The dialogs form the outer loop and the names the inner one; `thrice` lays out its
            // lists in this same order, so the two must change together.
            for (int kind = 0; kind < 3; ++kind)
                for (char const *name : {"dir", "dir/", "a.txt", "none"}) {
                    std::string const path = tree.at(name);
                    if (kind == 0) gulvex_saveFileDialog(nullptr, path.c_str(), 0, nullptr, nullptr);
                    if (kind == 1) gulvex_openFileDialog(nullptr, path.c_str(), 0, nullptr, nullptr, 0);
                    if (kind == 2) gulvex_selectFolderDialog(nullptr, path.c_str());
                }
            return std::string();
        });
        std::vector<std::string> got;
        for (testkit::Call const &call : dialogCalls(s, c.program)) {
            std::string start = c.start(call.args);
            // Replaces the tree's root, which differs from run to run, by R. The search goes on
            // one character further, just behind the R that was put in.
            for (std::size_t at = start.find(tree.root); at != std::string::npos; at = start.find(tree.root, at + 1))
                start.replace(at, tree.root.size(), "R");
            got.push_back(start);
        }
        EXPECT_EQ(got, c.expected) << c.program;
    }
}
