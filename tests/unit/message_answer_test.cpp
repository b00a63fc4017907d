// The message box's reading of the answer line its command printed.
#include "message/messagebox.hpp"

#include <gtest/gtest.h>

using gvx::BoxKind;

// Answers count as whole strings, so "11", "252" and "1 " give 0 despite their leading digits.
// "1Yes" and "1No" become 1 and 2 for YesNoCancel, but 0 in the YesNo and Other rows.
TEST(MessageAnswer, ReadsTheLastLine) {
    struct Case {
        char const *answer;
        BoxKind kind;
        int result;
    } const cases[] = {
        {"1", BoxKind::YesNo, 1},        {"2", BoxKind::YesNoCancel, 2}, {"0", BoxKind::Ok, 0},
        {"", BoxKind::Ok, 0},            {"1Yes", BoxKind::YesNoCancel, 1}, {"1No", BoxKind::YesNoCancel, 2},
        {"1Yes", BoxKind::YesNo, 0},     {"1No", BoxKind::Other, 0},     {"11", BoxKind::Ok, 0},
        {"252", BoxKind::OkCancel, 0},   {"1 ", BoxKind::Ok, 0},
    };
    for (Case const &c : cases) EXPECT_EQ(gvx::messageBoxAnswer(c.answer, c.kind), c.result) << c.answer;
}
