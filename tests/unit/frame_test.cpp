// The shared call frame: running a command and reading its output, the
// trace line, and the private directory of the answer files.
#include "core/runner.hpp"
#include "core/tempfiles.hpp"
#include "gulvex.h"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using testkit::fileExists;
using testkit::readFile;
using testkit::runScenario;

// A read takes at most one byte less than the given size, so a long line arrives in pieces, of
// which the last is returned. The cut flag tells that the returned text is the tail of a longer
// line; an earlier line that filled a read does not set it: with size 5, abcd fills one, yet xy
// comes back whole with cut false.
TEST(Runner, KeepsTheLastLineOfEachReadSize) {
    struct Case {
        char const *output;
        std::size_t readSize;
        char const *last;
        bool cut;
    } const cases[] = {
        {"first\nsecond\n", 1024, "second", false},
        {"no final break", 1024, "no final break", false},
        {"", 1024, "", false},
        {"one\n\n", 1024, "", false},
        {"abcdefghij\n", 5, "ij", true},  // reads of 4: abcd efgh ij\n
        {"abcd\nxy\n", 5, "xy", false},
    };
    for (auto const &c : cases) {
        // The output stands in single quotes as the format of printf, so a new case must hold no
        // single quote, percent sign or backslash. Its line breaks are real ones, which the shell
        // passes on unchanged.
        std::string const command = std::string("printf '") + c.output + "'";
        auto const r = gvx::runForLastLine(command, c.readSize);
        EXPECT_TRUE(r.started);
        EXPECT_EQ(r.text, c.last) << c.output;
        EXPECT_EQ(r.cut, c.cut) << c.output;
    }
}

TEST(Runner, WholeOutputIsBoundedAndTraced) {
    std::vector<char> block(101);
    auto const all = gvx::runForWholeOutput("printf 'a\\nb\\n'", block.data(), block.size());
    EXPECT_EQ(std::string(block.data(), all.length), "a\nb\n");
    EXPECT_STREQ(block.data(), "a\nb\n");
    EXPECT_FALSE(all.overflow);
    // Exactly as much as the block holds is no overflow; one byte more is.
    block.assign(1001, '\0');
    // One of the 1001 bytes is kept for the closing null, so 1000 bytes of output just fit. Of the
    // 100000 bytes printed by the next command the first 1000 are kept and the overflow flag is
    // set.
    auto const full = gvx::runForWholeOutput("head -c 1000 /dev/zero | tr '\\0' x", block.data(), block.size());
    EXPECT_EQ(std::string(block.data(), full.length), std::string(1000, 'x'));
    EXPECT_FALSE(full.overflow);
    auto const big = gvx::runForWholeOutput("head -c 100000 /dev/zero | tr '\\0' x", block.data(), block.size());
    EXPECT_EQ(std::string(block.data(), big.length), std::string(1000, 'x'));
    EXPECT_TRUE(big.overflow);

    auto out = runScenario({}, [] {
        gulvex_verbose = 1;
        gvx::runWithoutReading("true");
        gulvex_verbose = 0;
        gvx::runWithoutReading("true");
        return std::string();
    });
    // Exactly one line is expected, so the second run, made with gulvex_verbose back at 0, must
    // print nothing.
    EXPECT_EQ(out.output, "lDialogString: true\n");
}

TEST(AnswerFiles, LiveInAPrivateDirectoryRemovedAtExit) {
    testkit::StandIns scratch;
    std::string const tmp = scratch.file("tmp");
    ::mkdir(tmp.c_str(), 0777);
    auto out = runScenario({{{"TMPDIR", tmp}}}, [] {
        std::string const dir = gvx::answerFile().substr(0, gvx::answerFile().rfind('/'));
        struct stat info {};
        ::stat(dir.c_str(), &info);
        // A directory that still holds files cannot be removed, so with this file in it the
        // clean-up at exit has to delete the contents first.
        testkit::writeFile(gvx::answerFile(), "secret");
        char mode[8];
        std::snprintf(mode, sizeof mode, "%o", info.st_mode & 0777);
        return dir + "|" + mode + "|" + gvx::answerFile0();
    });
    std::string const dir = out.value.substr(0, out.value.find('|'));
    EXPECT_EQ(dir.rfind(tmp + "/gulvex-", 0), 0u) << out.value;
    EXPECT_NE(out.value.find("|700|" + dir + "/gulvex0.txt"), std::string::npos) << out.value;
    EXPECT_FALSE(fileExists(dir)) << "removed with its files when the process ended";

    // A TMPDIR that would need quoting in a command line is not used.
    auto odd = runScenario({{{"TMPDIR", tmp + "/a b"}}}, [] { return gvx::answerFile(); });
    EXPECT_EQ(odd.value.rfind("/tmp/gulvex-", 0), 0u) << odd.value;
}

TEST(AnswerFiles, NoDirectoryForDialogsWhoseCommandsDoNotUseThem) {
    testkit::StandIns s;
    s.add("zenity", {{"3.42.1\n", 0, "", "--version"}, {"typed\n"}});
    std::string const tmp = s.file("tmp");
    ::mkdir(tmp.c_str(), 0777);
    auto out = runScenario({{{"PATH", s.path()}, {"DISPLAY", ":99"}, {"TMPDIR", tmp}}}, [&] {
        std::string r = testkit::orNull(gulvex_inputBox("T", "M", "D"));
        r += "|" + std::to_string(gulvex_messageBox("T", "M", "ok", "info", 1));
        // Looked at before the process ends (the directory goes at exit).
        for (auto const &entry : std::filesystem::directory_iterator(tmp)) r += "|" + entry.path().string();
        return r;
    });
    // An entry found under TMPDIR would be appended after the 1 with a bar before it, so this
    // equality also shows that no directory was made.
    EXPECT_EQ(out.value, "typed|1") << out.output;
}

TEST(AnswerFiles, WipeOverwritesThenRemovesAndNeverFollowsALink) {
    testkit::StandIns scratch;
    std::string const file = scratch.file("answer.txt");
    std::string const other = scratch.file("same-inode");
    testkit::writeFile(file, "password1");
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);  // sees what the wipe wrote
    gvx::wipeAndRemove(file);
    EXPECT_FALSE(fileExists(file));
    // The second hard link keeps the bytes reachable after the first name is gone. Nine A for the
    // nine bytes of password1 show that the file was overwritten in place, at its full length,
    // before it was removed.
    EXPECT_EQ(readFile(other), "AAAAAAAAA");

    std::string const victim = scratch.file("victim");
    std::string const planted = scratch.file("planted");
    testkit::writeFile(victim, "keep me");
    ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
    gvx::wipeAndRemove(planted);
    EXPECT_FALSE(fileExists(planted)) << "the link itself is removed";
    EXPECT_EQ(readFile(victim), "keep me");

    gvx::wipeAndRemove(scratch.file("missing"));  // nothing to do, no error
}
