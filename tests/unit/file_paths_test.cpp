// The file dialogs' path helpers and the checks of their answers, on a
// real tree.
#include "file/answers.hpp"
#include "file/paths.hpp"
#include "support/syscalls.hpp"
#include "unit/file_helpers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <grp.h>
#include <optional>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>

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

// A long multiple answer costs at most one system call per path: the
// folder the paths share is listed once instead of each path being looked
// up for the line-break rule, then stated, opened and closed.  Lines and
// "|"-joined entries alike, each in a fresh process under strace.
TEST(FileAnswers, ManyPathsCostOneSystemCallEach) {
    filetest::Tree tree;
    constexpr int kPaths = 300;
    std::string lines, joined;
    for (int i = 0; i < kPaths; ++i) {
        std::string const path = tree.at("dir/picture-" + std::to_string(1000 + i) + ".jpg");
        testkit::writeFile(path, "x");
        lines += path + "\n";
        joined += (i ? "|" : "") + path;
    }
    for (bool const linesAreEntries : {true, false}) {
        auto out = testkit::runScenario({}, [&] {
            std::optional<std::string> answer;
            std::vector<std::string> const calls = testkit::systemCallsDuring(
                [&] { answer = openAnswer(linesAreEntries ? lines : joined, true, linesAreEntries); });
            return std::string(answer == joined ? "whole" : "wrong") + " " + std::to_string(calls.size());
        });
        ASSERT_EQ(out.describe(), "exited 0") << out.value;
        std::istringstream in(out.value);
        std::string answer;
        std::size_t calls = 0;
        in >> answer >> calls;
        EXPECT_EQ(answer, "whole") << linesAreEntries;
        // One permission check per file; the listing of the folder and the
        // memory of the call come on top, a few dozen calls.
        EXPECT_LE(calls, kPaths + 40u) << "lines: " << linesAreEntries;
    }
}

// A folder listed for many paths gives the answers the path-by-path checks
// give: each case's entries alone (their folder holds too few of the paths
// to be listed) and after four readable files of the same folder (listed).
// Run without the powers of root, so that permissions count.
TEST(FileAnswers, ListedFoldersAnswerAsPathByPath) {
    filetest::Tree tree;
    std::string const d = tree.at("dir/");
    ASSERT_EQ(::chmod(tree.root.c_str(), 0755), 0);
    for (char const *name : {"p1", "p2", "p3", "p4", "file", "secret"}) testkit::writeFile(d + name, "x");
    ASSERT_EQ(::chmod((d + "secret").c_str(), 0), 0);
    ASSERT_EQ(::mkdir((d + "sub").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo((d + "fifo").c_str(), 0644), 0);
    for (auto const &[link, target] : {std::pair{"to-file", "file"}, {"to-sub", "sub"}, {"to-secret", "secret"},
                                       {"dangling", "none"}})
        ASSERT_EQ(::symlink(target, (d + link).c_str()), 0);
    int const sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string const socketPath = d + "socket";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // Names holding line breaks beside the chosen ones: "nl<break>" and
    // "blank<break><break>" folders hold the path of file.
    for (std::string const &head : {d + "nl\n", d + "blank\n\n"})
        ASSERT_EQ(std::system(("mkdir -p '" + head + d + "' && touch '" + head + d + "file'").c_str()), 0);

    struct Case {
        std::vector<std::string> lines;
        std::string expected;  // "|"-joined, "-" for none
    } const cases[] = {
        {{"file", "fifo", "to-file"}, "file|fifo|to-file"},
        {{"sub", "to-sub", "file"}, "file"},
        {{"secret", "to-secret", "none"}, "-"},
        {{"dangling", "socket", "file/"}, "-"},
        {{"file", "nl", "file"}, "-"},        // nl<break> + the path of file
        {{"blank", "", "file"}, "-"},         // blank<break><break> + the path of file
        {{"file", "", "to-file"}, "file|to-file"},
    };
    std::string const pad = d + "p1|" + d + "p2|" + d + "p3|" + d + "p4";
    auto out = testkit::runScenario({}, [&] {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) || ::setgid(65534) || ::setuid(65534))) return std::string("root");
        std::string r;
        for (Case const &c : cases) {
            std::string printed, padded = d + "p1\n" + d + "p2\n" + d + "p3\n" + d + "p4\n";
            for (std::string const &line : c.lines) printed += (line.empty() ? "" : d + line) + "\n";
            r += openAnswer(printed, true, true).value_or("-") + " ";
            std::string const listed = openAnswer(padded + printed, true, true).value_or("-");
            // Refused, or nothing kept beside the four.
            if (listed == "-" || listed == pad) r += "-";
            else r += listed.rfind(pad + "|", 0) == 0 ? listed.substr(pad.size() + 1) : "(" + listed + ")";
            r += "\n";
        }
        return r;
    });
    ::close(sock);
    std::string expected;
    for (Case const &c : cases) {
        std::string shown;
        if (c.expected == "-") shown = "-";
        else
            for (std::size_t at = 0; at <= c.expected.size();) {
                std::size_t const end = std::min(c.expected.find('|', at), c.expected.size());
                shown += (shown.empty() ? "" : "|") + d + c.expected.substr(at, end - at);
                at = end + 1;
            }
        expected += shown + " " + shown + "\n";
    }
    EXPECT_EQ(out.value, expected);
}
