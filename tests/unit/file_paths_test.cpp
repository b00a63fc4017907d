// The file dialogs' path helpers and the checks of their answers, on a
// real tree.
#include "file/answers.hpp"
#include "file/paths.hpp"
#include "unit/file_helpers.hpp"

#include <gtest/gtest.h>

using namespace gvx;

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
