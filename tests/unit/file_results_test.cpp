// What the file dialogs make of the answers: tables of answers on a real
// tree, answers too long for their buffers, the open dialog's result
// block, the quote guard and the input-box fallback.
#include "gulvex.h"
#include "unit/file_helpers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// From the AddressSanitizer runtime (GCC ships no header for them).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes(void);
extern "C" int __asan_address_is_poisoned(void const volatile *address);
#endif

using filetest::answerFrom;
using filetest::dialogCalls;
using filetest::res;
using testkit::Reply;
using testkit::StandIns;
using testkit::writeFile;
using Args = std::vector<std::string>;

namespace {

// The bytes the allocator has handed out and not had back (blocks served by
// mmap included).
std::size_t allocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 const m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// Whether the block at `p`, of `size` bytes, was released since `held` was
// measured with it still in use: ASan tells it directly; otherwise the
// bytes in use must have gone down by about the block's size (the blocks
// handed out since then are small).
bool releasedSince(void const *p, std::size_t held, std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    (void)held;
    (void)size;
    return __asan_address_is_poisoned(p);
#else
    (void)p;
    std::size_t const now = allocatedBytes();
    return now < held && held - now >= size - size / 10;
#endif
}

// One dialog's answer to what zenity printed: the dialog is s(ave),
// o(pen), m(ultiple open) or f(older).
struct AnswerCase {
    char dialog;
    std::string printed, expected;
};

// zenity answering from a file, in a graphic session.
struct Zenity {
    StandIns s;
    std::string answer = s.file("answer");
    Zenity() { s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version", ""}, answerFrom(answer)}); }

    // Each case's dialog in one fresh process, its answer against the expected one.
    void expectAnswers(std::vector<AnswerCase> const &cases) {
        auto out = testkit::runScenario(filetest::graphic(s), [&] {
            std::string r;
            for (AnswerCase const &c : cases) {
                writeFile(answer, c.printed);
                switch (c.dialog) {
                case 's': r += res(gulvex_saveFileDialog("T", nullptr, 0, nullptr, nullptr)); break;
                case 'o': r += res(gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 0)); break;
                case 'm': r += res(gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 1)); break;
                case 'f': r += res(gulvex_selectFolderDialog("T", nullptr)); break;
                }
                r += "\n";
            }
            return r;
        });
        std::string expected;
        for (AnswerCase const &c : cases) expected += c.expected + "\n";
        EXPECT_EQ(out.value, expected);
    }
};

}  // namespace

TEST(FileResults, AnswerTables) {
    filetest::Tree tree;
    Zenity z;
    z.expectAnswers({
        {'s', tree.at("new.txt") + "\n", tree.at("new.txt")},
        {'s', tree.at("no/such/a.txt") + "\n", "(null)"},
        {'s', tree.at("a:b") + "\n", "(null)"},
        {'s', tree.at("dir/") + "\n", "(null)"},
        {'s', "", "(null)"},
        {'s', "\n", "(null)"},
        {'s', "Gtk-Message: noise\n" + tree.at("dir/x") + "\n", tree.at("dir/x")},  // the last line counts
        {'o', tree.at("a.txt") + "\n", tree.at("a.txt")},
        {'o', tree.at("dir") + "\n", "(null)"},  // a directory where a file was asked
        {'o', tree.at("none.txt") + "\n", "(null)"},
        {'m', tree.at("a.txt") + "\n" + tree.at("none") + "\n\n" + tree.at("dir") + "\n" + tree.at("b.txt") + "\n",
         tree.at("a.txt") + "|" + tree.at("b.txt")},
        {'m', tree.at("none") + "\n" + tree.at("dir") + "\n", "(null)"},
        {'f', tree.at("dir/") + "\n", tree.at("dir/")},  // a final slash is kept
        {'f', tree.at("a.txt") + "\n", "(null)"},        // a file where a folder was asked
        {'f', tree.at("gone") + "\n", "(null)"},
        {'f', "\n", "(null)"},
    });
}

// A name holding a line break, planted in a folder the user browses: the
// chosen path prints as two lines, the second of which names another path
// that exists (here a folder "nl<break>" holding a copy of the tree's own
// layout under the tree's absolute path).  The dialogs refuse such an
// answer instead of answering that other path; messages of the program
// before a path still leave the path alone.
TEST(FileResults, NamesHoldingALineBreakNeverAnswerAnotherPath) {
    filetest::Tree tree;
    Zenity z;
    std::string const planted = tree.at("nl\n");  // + the tree's own absolute paths
    ASSERT_EQ(std::system(("mkdir -p '" + planted + tree.root + "/dir' && touch '" + planted + tree.root +
                           "/a.txt' '" + planted + tree.root + "/b.txt' '" + tree.at("nl") + "'")
                              .c_str()),
              0);
    // Names with two breaks, and with a blank line, each ending in the
    // tree's a.txt: no two neighbouring lines name a path.
    std::string const twice = tree.at("two\n") + tree.root + "/x\n", blank = tree.at("blank\n\n");
    for (std::string const &head : {twice, blank})
        ASSERT_EQ(std::system(("mkdir -p '" + head + tree.root + "' && touch '" + head + tree.at("a.txt") + "'").c_str()), 0);
    z.expectAnswers({
        {'f', planted + tree.at("dir") + "\n", "(null)"},
        {'f', planted + tree.at("dir/") + "\n", "(null)"},
        {'f', "Gtk-Message: noise\n" + tree.at("dir") + "\n", tree.at("dir")},
        {'s', planted + tree.at("dir/new.txt") + "\n", "(null)"},
        {'s', planted + tree.at("a.txt") + "\n", "(null)"},
        {'m', planted + tree.at("a.txt") + "\n", "(null)"},
        {'m', tree.at("b.txt") + "\n" + planted + tree.at("a.txt") + "\n", "(null)"},
        {'m', twice + tree.at("a.txt") + "\n", "(null)"},
        {'m', tree.at("b.txt") + "\n" + blank + tree.at("a.txt") + "\n", "(null)"},
        {'m', tree.at("a.txt") + "\n" + tree.at("b.txt") + "\n", tree.at("a.txt") + "|" + tree.at("b.txt")},
    });
}

// An answer longer than what the dialog reads at once, or than its block,
// is refused, even when what is left of it names an existing path.
TEST(FileResults, LongAnswersAreRefused) {
    filetest::Tree tree;
    Zenity z;
    std::string const pad(1023, 'x');
    auto out = testkit::runScenario(filetest::graphic(z.s), [&] {
        std::string r;
        writeFile(z.answer, pad + tree.at("dir") + "\n");
        r += res(gulvex_selectFolderDialog("T", nullptr)) + "\n";
        writeFile(z.answer, pad + tree.at("a.txt") + "\n");
        r += res(gulvex_saveFileDialog("T", nullptr, 0, nullptr, nullptr)) + "\n";
        writeFile(z.answer, std::string(1100, '/') + tree.at("a.txt") + "\n");  // a valid path, too long
        r += res(gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 0)) + "\n";
        writeFile(z.answer, tree.at("a.txt") + "\n" + std::string(1024 * 1024, '/') + "\n" + tree.at("b.txt") + "\n");
        r += res(gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 1)) + "\n";
        // Long but within the multiple-selection block: kept.
        std::string many, printed;
        for (int i = 0; i < 2000; ++i) many += tree.at("a.txt") + "|", printed += tree.at("a.txt") + "\n";
        writeFile(z.answer, printed + tree.at("b.txt") + "\n");
        char const *kept = gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 1);
        r += kept && std::string(kept) == many + tree.at("b.txt") ? "kept" : "lost";
        return r;
    });
    EXPECT_EQ(out.value, "(null)\n(null)\n(null)\n(null)\nkept");
}

TEST(FileResults, OpenBlockIsReleasedAndShrunk) {
    filetest::Tree tree;
    Zenity z;
    // A long answer (the same files many times over) whose block is large
    // enough to be seen going, and a short one.
    std::string large, largePrinted;
    for (int i = 0; i < 2000; ++i) {
        large += (i ? "|" : "") + tree.at(i % 2 ? "a.txt" : "b.txt");
        largePrinted += (i ? "\n" : "") + tree.at(i % 2 ? "a.txt" : "b.txt");
    }
    std::string const small = tree.at("a.txt") + "|" + tree.at("b.txt");
    std::string const smallPrinted = tree.at("a.txt") + "\n" + tree.at("b.txt");
    auto out = testkit::runScenario(filetest::graphic(z.s), [&] {
        std::string r;
        writeFile(z.answer, largePrinted + "\n");
        char *first = gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 1);
        if (!first || std::string(first) != large) return std::string("no answer");
        // What stays between calls is the answer, not the reading block.
        r += malloc_usable_size(first) < large.size() + 32 ? "small " : "large ";
        std::size_t const holding = allocatedBytes();
        writeFile(z.answer, smallPrinted + "\n");
        char *second = gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 1);
        r += second && std::string(second) == small && releasedSince(first, holding, large.size()) ? "released " : "kept ";
        // Nothing accumulates: each call releases the block of the one before.
        // (50 lost answers would be 50 times its size; allow for the allocator's caches.)
        writeFile(z.answer, largePrinted + "\n");
        gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 1);
        std::size_t const before = allocatedBytes();
        char *later = nullptr;
        for (int i = 0; i < 50; ++i) later = gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 1);
        r += allocatedBytes() - before < 10 * large.size() ? "steady " : "growing ";
        std::size_t const holdingLater = allocatedBytes();
        char *query = gulvex_openFileDialog("gulvex_query", nullptr, 0, nullptr, nullptr, 1);
        r += query == GULVEX_QUERY_MARKER && releasedSince(later, holdingLater, large.size()) ? "query-released"
                                                                                              : "query-kept";
        writeFile(z.answer, "\n");
        r += gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 1) ? " answer" : " null";
        return r;
    });
    EXPECT_EQ(out.value, "small released steady query-released null");
    EXPECT_EQ(out.exitCode, 0);  // under LeakSanitizer a lost block fails the child
}

TEST(FileResults, QuoteGuardReplacesTextsAndDropsFilters) {
    filetest::Tree tree;
    Zenity z;
    writeFile(z.answer, "\n");
    auto out = testkit::runScenario(filetest::graphic(z.s), [&] {
        char const *const bad[] = {"*.txt", "*'.md"};
        gulvex_saveFileDialog("T", "/srv/a.txt", 2, bad, "Notes");
        gulvex_openFileDialog("T", "/srv/", 2, bad, "Notes", 1);
        gulvex_saveFileDialog("say \"hi\"", "$HOME/a", 1, bad, "it's");
        gulvex_selectFolderDialog("`id`", "$(id)");
        return std::string();
    });
    auto calls = dialogCalls(z.s, "zenity");
    ASSERT_EQ(calls.size(), 4u);
    // The guard's text is a relative path: the working directory goes before it.
    std::string const guarded = "--filename=" + testkit::workingDirectory() +
                                "/INVALID DEFAULT_PATH WITH QUOTES: use the GRAVE ACCENT \\x60 instead.";
    std::string const patternTitle = "--title=INVALID FILTER_PATTERN WITH QUOTES: use the GRAVE ACCENT \\x60 instead.";
    EXPECT_EQ(calls[0].args, (Args{"--file-selection", "--save", "--confirm-overwrite", patternTitle,
                                   "--filename=/srv/a.txt"}));
    EXPECT_EQ(calls[1].args, (Args{"--file-selection", "--multiple", "--separator=\n", patternTitle, "--filename=/srv/"}));
    EXPECT_EQ(calls[2].args,
              (Args{"--file-selection", "--save", "--confirm-overwrite", "--title=INVALID TITLE WITH QUOTES",
                    guarded,
                    "--file-filter=INVALID FILTER_DESCRIPTION WITH QUOTES: use the GRAVE ACCENT \\x60 instead. | *.txt",
                    "--file-filter=All files | *"}));
    EXPECT_EQ(calls[3].args, (Args{"--file-selection", "--directory", "--title=INVALID TITLE WITH QUOTES", guarded}));
}

// With no program of their own the dialogs ask through the input box (here
// gxmessage, which the input box uses), and leave its last answer as it was.
TEST(FileResults, InputBoxFallback) {
    filetest::Tree tree;
    StandIns s;
    std::string const answer = s.file("answer"), cancel = s.file("cancel");
    Reply gx;  // gxmessage: exit status 2 is Ok
    gx.script = "/bin/cat '" + answer + "'; [ -e '" + cancel + "' ] && exit 0; exit 2";
    s.add("gxmessage", {gx});
    writeFile(tree.at("x|y"), "x");
    ::mkdir(tree.at("gone").c_str(), 0755);
    auto out = testkit::runScenario(filetest::graphic(s), [&] {
        std::string r;
        auto typed = [&](std::string const &text) { writeFile(answer, text); };
        typed("previous");
        r += res(gulvex_inputBox("t", "m", "x")) + "\n";
        if (::chdir(tree.root.c_str()) != 0) return std::string("chdir failed");
        typed("a:b");
        r += res(gulvex_saveFileDialog("T", nullptr, 0, nullptr, nullptr)) + "\n";
        r += res(gulvex_inputBox(nullptr, nullptr, nullptr)) + "\n";  // the raw buffer, flag included
        typed("");
        r += res(gulvex_saveFileDialog("T", nullptr, 0, nullptr, nullptr)) + "\n";
        typed(tree.at("none/x"));
        r += res(gulvex_saveFileDialog("T", nullptr, 0, nullptr, nullptr)) + "\n";
        typed("a.txt");
        r += res(gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 1)) + "\n";
        typed("x|y");  // one path, even with multiple selection
        r += res(gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 1)) + "\n";
        typed("a.txt|b.txt");
        r += res(gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 1)) + "\n";
        typed("dir");
        r += res(gulvex_selectFolderDialog("T", nullptr)) + "\n";
        typed("a.txt");
        r += res(gulvex_selectFolderDialog("T", nullptr)) + "\n";
        writeFile(cancel, "");
        typed("dir");
        r += res(gulvex_selectFolderDialog("T", nullptr)) + "\n";
        r += res(gulvex_inputBox(nullptr, nullptr, nullptr)) + "\n";
        ::unlink(cancel.c_str());
        // A working directory that no longer exists still gives a prompt.
        if (::chdir("gone") != 0 || ::rmdir((tree.root + "/gone").c_str()) != 0) return std::string("no gone");
        typed(tree.at("new.txt"));
        r += res(gulvex_saveFileDialog("T", nullptr, 0, nullptr, nullptr));
        return r;
    });
    EXPECT_EQ(out.value, "previous\na:b\n1previous\n(null)\n(null)\na.txt\nx|y\n(null)\ndir\n(null)\n(null)\n"
                         "1previous\n" + tree.at("new.txt"));
    auto calls = dialogCalls(s, "gxmessage");
    ASSERT_EQ(calls.size(), 11u);
    auto shows = [](testkit::Call const &c, std::string const &text) {
        return std::find(c.args.begin(), c.args.end(), text) != c.args.end();
    };
    EXPECT_TRUE(shows(calls[1], "Save file in " + tree.root));
    EXPECT_TRUE(shows(calls[4], "Open file from " + tree.root));
    EXPECT_TRUE(shows(calls[7], "Select folder from " + tree.root));
    EXPECT_TRUE(shows(calls[10], "Save file in ."));
}
