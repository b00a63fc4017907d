// Queries against the real programs: a call titled "gulvex_query" names
// the backend it would use and shows nothing, whatever the dialog and
// whatever is installed.
#include "fixture.hpp"

namespace e2e {
namespace {

struct QueryCase {
    std::string name;
    CallArgs args;
};

void PrintTo(QueryCase const &c, std::ostream *out) { *out << c.name; }

std::vector<QueryCase> queryCases() {
    return {
        {"inputBox", {"inputBox", "gulvex_query", "Your name?", ""}},
        {"password", {"inputBox", "gulvex_query", "Password?", "NULL"}},
        {"messageBox", {"messageBox", "gulvex_query", "Go on?", "okcancel", "question", "1"}},
        {"openFile", {"openFileDialog", "gulvex_query", "", "NULL", "1"}},
        {"saveFile", {"saveFileDialog", "gulvex_query", "", "NULL"}},
        {"folder", {"selectFolderDialog", "gulvex_query", ""}},
        {"colour", {"colorChooser", "gulvex_query", "#ff0000"}},
        {"notification", {"notifyPopup", "gulvex_query", "Done", "info"}},
    };
}

class Query : public E2eTest, public ::testing::WithParamInterface<QueryCase> {};

// With only xmessage, which has no input box, the input box (and the
// dialogs that fall back on it) once opened the "missing software" window
// and waited for it to be closed.
TEST_P(Query, ShowsNoWindowWithOnlyXmessage) {
    Programs programs{"xmessage"};
    Call call(*session, GetParam().args, {{{"PATH", programs.path()}}, {}, false});
    CallReport const r = call.finish(Millis(5000));
    ASSERT_TRUE(r.exitCode) << "the query waited\n" << r.describe();
    EXPECT_EQ(*r.exitCode, 0) << r.describe();
    EXPECT_EQ(r.output, "") << r.describe();
    EXPECT_FALSE(x.waitWindow("missing software! (we will try basic console input)", Millis(0)));
}

// With no display and no terminal, the warning was printed and the call
// waited for Enter.
TEST_P(Query, PrintsNothingWithoutDisplayOrTerminal) {
    Programs programs{};
    Call call(*session, GetParam().args, {{{"PATH", programs.path()}, {"DISPLAY", std::nullopt}}, {}, false});
    CallReport const r = call.finish(Millis(5000));
    ASSERT_TRUE(r.exitCode) << "the query waited\n" << r.describe();
    EXPECT_EQ(*r.exitCode, 0) << r.describe();
    EXPECT_EQ(r.output, "") << r.describe();
}

INSTANTIATE_TEST_SUITE_P(Real, Query, ::testing::ValuesIn(queryCases()), [](auto const &info) { return info.param.name; });

}  // namespace
}  // namespace e2e
