// Telling a long text, and breaking one into lines for a program that
// cannot wrap it.
#include "backends/long_text.hpp"

#include <gtest/gtest.h>

using namespace gvx;

namespace {

std::string repeat(std::string const &piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

TEST(LongText, TellsALongLineOrManyLines) {
    struct Case {
        std::string text;
        bool isLong;
    } const cases[] = {
        {std::string(150, 'a'), false},
        {std::string(151, 'a'), true},
        // Characters, not bytes: 150 two-byte letters are 150 characters.
        {repeat("\xc3\xa9", 150), false},
        {repeat("line\n", 39) + "line", false},  // 40 lines
        {repeat("line\n", 40) + "line", true},   // 41 lines
        {"", false},
    };
    for (Case const &c : cases) EXPECT_EQ(longText(c.text), c.isLong) << c.text.size() << " bytes";
}

TEST(LongText, BreaksLinesAtBlanksOrHardInALongWord) {
    struct Case {
        std::string text;
        std::size_t width;
        std::string folded;
    } const cases[] = {
        {"aaa bbb ccc", 7, "aaa bbb\nccc"},          // the blank at the edge becomes the break
        {"aaa bbb ccc", 6, "aaa\nbbb\nccc"},         // else the last blank within the width
        {"abcdefghij", 4, "abcd\nefgh\nij"},         // a word longer than the width
        {"ab abcdefghij", 4, "ab\nabcd\nefgh\nij"},
        {"aaa\nbbb ccc", 7, "aaa\nbbb ccc"},         // lines that fit stay as they are
        {"aaaa", 4, "aaaa"},
        // Two-byte letters count once and are never cut.
        {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9\n\xc3\xa9"},
        {"", 5, ""},
    };
    for (Case const &c : cases) EXPECT_EQ(foldLines(c.text, c.width), c.folded) << c.text;
}

TEST(LongText, PromptsAreFoldedOnlyWhenALineIsTooLong) {
    std::string const shortPrompt = std::string(150, 'x') + "\n" + repeat("many\n", 60);
    EXPECT_EQ(foldedPrompt(shortPrompt), shortPrompt);
    std::string const longPrompt = repeat("word ", 100);
    std::string const folded = foldedPrompt(longPrompt);
    EXPECT_NE(folded, longPrompt);
    std::size_t width = 0;
    for (char c : folded) {
        width = c == '\n' ? 0 : width + 1;
        EXPECT_LE(width, 130u);
    }
}
