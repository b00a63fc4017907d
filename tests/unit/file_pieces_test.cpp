// The pure pieces of the file dialogs: path helpers, renderings of default
// paths and filters, the curses block, and the answer checks on a real tree.
#include "backends/applescript.hpp"
#include "backends/curses.hpp"
#include "backends/tkinter.hpp"
#include "file/answers.hpp"
#include "file/paths.hpp"
#include "unit/file_helpers.hpp"

#include <gtest/gtest.h>

using namespace gvx;

namespace {

FileTexts texts(std::string path, std::vector<std::string> patterns = {}, std::string description = "",
                std::string title = "") {
    FileTexts t;
    t.title = std::move(title);
    t.defaultPath = std::move(path);
    t.patterns = std::move(patterns);
    t.description = std::move(description);
    return t;
}

}  // namespace

TEST(FilePaths, SplitsAtTheLastSeparator) {
    struct Case {
        char const *path, *dir, *name;
    } const cases[] = {
        {"/home/u/a.txt", "/home/u", "a.txt"}, {"a.txt", "", "a.txt"},       {"/a.txt", "", "a.txt"},
        {"docs/", "docs", ""},                 {"dir\\sub\\f.txt", "dir\\sub", "f.txt"},
        {"x\\y/z", "x\\y", "z"},               {"", "", ""},
    };
    for (Case const &c : cases) {
        EXPECT_EQ(directoryOfPath(c.path), c.dir) << c.path;
        EXPECT_EQ(lastNameOfPath(c.path), c.name) << c.path;
    }
}

TEST(FilePaths, TestsNamesFilesAndDirectories) {
    EXPECT_TRUE(isValidFileName("report.txt"));
    for (char const *bad : {"", "a:b", "a/b", "a\\b", "a*", "a?", "a\"b", "<a", "a>", "a|b"})
        EXPECT_FALSE(isValidFileName(bad)) << bad;

    filetest::Tree tree;
    EXPECT_TRUE(isReadableFile(tree.at("a.txt")));
    EXPECT_FALSE(isReadableFile(tree.at("missing.txt")));
    EXPECT_FALSE(isReadableFile(tree.at("dir")));  // a directory is not a file to open
    EXPECT_FALSE(isReadableFile(""));
    EXPECT_TRUE(isExistingDirectory(tree.at("dir")));
    EXPECT_TRUE(isExistingDirectory(tree.at("dir/")));
    EXPECT_FALSE(isExistingDirectory(tree.at("a.txt")));
    EXPECT_FALSE(isExistingDirectory(tree.at("missing")));
}

TEST(FileRenderings, DefaultPaths) {
    EXPECT_EQ(pythonDefaultPath(texts("/home/u/a.txt")), "initialdir='/home/u',initialfile='a.txt',");
    EXPECT_EQ(pythonDefaultPath(texts("docs/")), "initialdir='docs',");
    EXPECT_EQ(pythonDefaultPath(texts("a.txt")), "initialfile='a.txt',");
}

TEST(FileRenderings, Filters) {
    FileTexts const images = texts("", {"*.png", "*.jpg"}, "Images");
    EXPECT_EQ(pythonFiletypes(images), "filetypes=(('Images',('*.png','*.jpg',)),('All files','*'))");
    EXPECT_EQ(pythonFiletypes(texts("", {"*.txt"})), "filetypes=(('',('*.txt',)),('All files','*'))");
    for (char const *lone : {"*", "*.*", ""}) EXPECT_EQ(pythonFiletypes(texts("", {lone})), "") << lone;
    EXPECT_EQ(pythonFiletypes(texts("", {"*", "*.*"})), "filetypes=(('',('*','*.*',)),('All files','*'))");
    EXPECT_EQ(appleTypeList(images), "of type {\"png\",\"jpg\"} ");
    // Patterns too short to name an extension are left out, and with none
    // left there is no type list at all.
    EXPECT_EQ(appleTypeList(texts("", {"*", "*.txt", ""})), "of type {\"txt\"} ");
    EXPECT_EQ(appleTypeList(texts("", {"*", "a"})), "");
}

// Tk adds the initial file to every choice of a multiple selection, so the
// python open dialog then starts in the directory without one.
TEST(FileRenderings, PythonOpenNamesNoInitialFileForSeveralFiles) {
    FileTexts t = texts("/home/u/a.txt", {}, "", "T");
    for (bool multiple : {false, true}) {
        t.multiple = multiple;
        for (std::string const &command : {python3Open(t, "python3"), python2Open(t, {"python2", false, false})}) {
            EXPECT_NE(command.find("title='T',initialdir='/home/u',"), std::string::npos) << command;
            EXPECT_EQ(command.find("initialfile='a.txt'") != std::string::npos, !multiple) << command;
        }
    }
}

TEST(FileRenderings, HeadsAndFrames) {
    Python2Facts const py2{"python2", true, false};
    std::string const head2 = python2Head(py2, "import Tkinter,tkFileDialog;root=Tkinter.Tk();root.withdraw();");
    EXPECT_EQ(head2.rfind("export PYTHONIOENCODING=utf-8;python2 -i -S -c \"import sys;sys.path=[p for p in sys.path if p[:1]=='/'];import Tkinter,tkFileDialog;", 0), 0u);
    EXPECT_NE(head2.find("tell app \\\"Finder\\\" to set frontmost of process \\\"Python\\\" to true' ''');"),
              std::string::npos);
    EXPECT_EQ(appleScript(false, " X "), "osascript  -e 'tell application \"System Events\"' -e 'Activate' X  -e 'end tell'");
    EXPECT_EQ(appleScript(true, " X ", "Finder"), "osascript  X ");
    // The save dialog's chooser is asked of the Finder before 10.9.
    EXPECT_EQ(appleSave(texts(""), false),
              "osascript  -e 'tell application \"Finder\"' -e 'Activate' -e 'try' -e 'POSIX path of ( choose file name )' "
              "-e 'on error number -128' -e 'end try' -e 'end tell'");
    EXPECT_EQ(appleFolder(texts("/srv"), true),
              "osascript  -e 'try' -e 'POSIX path of ( choose folder default location \"/srv\" )' -e 'on error number -128' "
              "-e 'end try'");
}

TEST(FileAnswers, SaveChecks) {
    filetest::Tree tree;
    struct Case {
        std::string answer;
        bool picked, typed;
    } const cases[] = {
        {tree.at("new.txt"), true, true},           // need not exist
        {tree.at("a.txt"), true, true},             // may exist
        {tree.at("missing/new.txt"), false, false}, // directory must exist
        {tree.at("a:b"), false, true},              // no character test on typed names
        {"a:b", false, true},
        {tree.at(""), false, false},                // empty last name
        {"", false, false},
        {tree.at("a.txt/x"), false, false},         // a file is no directory
        {"/x", true, true},                         // a slash and a name: no directory part
    };
    for (Case const &c : cases) {
        EXPECT_EQ(saveAnswerAccepted(c.answer), c.picked) << c.answer;
        EXPECT_EQ(saveTypedAccepted(c.answer), c.typed) << c.answer;
    }
}

TEST(FileAnswers, OpenAnswers) {
    filetest::Tree tree;
    std::string const a = tree.at("a.txt"), b = tree.at("b.txt"), no = tree.at("no/such"), d = tree.at("dir");
    struct Case {
        std::string output;
        bool multiple, lines;
        std::string expected;  // "" = none
    } const cases[] = {
        {a + "\n", false, false, a},
        {a + "|" + b, false, false, ""},  // single: one path only
        {a + "|" + no + "|" + b + "\n", true, false, a + "|" + b},
        {a + "|" + no, true, false, a},
        {no + "|" + b, true, false, b},
        {a + "||" + b, true, false, a + "|" + b},  // empty entry dropped
        {no + "|" + d, true, false, ""},            // nothing readable left
        {d, false, false, ""},                      // a directory where a file was asked
        {a + "\n" + tree.at("dir/c.txt") + "\n" + b + "\n", true, true, a + "|" + tree.at("dir/c.txt") + "|" + b},
        {a + "\n" + b + "\n", false, false, ""},  // lines of a single answer are one path
        {"\n", true, false, ""},
        {"", false, false, ""},
        {tree.at("with space/d.txt"), true, false, tree.at("with space/d.txt")},
        {a + "|b.txt", true, false, ""},           // a name split at the separator: refused
        {a + "\n" + b + "|c\n", true, true, ""},  // a name holding the separator: refused
    };
    for (Case const &c : cases)
        EXPECT_EQ(openAnswer(c.output, c.multiple, c.lines).value_or(""), c.expected) << c.output;
}
