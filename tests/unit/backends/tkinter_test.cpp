// The tkinter scripts for long texts, run by python 3 with the fake
// tkinter (tests/support/faketk) in place of Tk: what the window shows and
// what each of its buttons answers.
#include "backends/tkinter.hpp"
#include "support/fakes.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace gvx;
using testkit::FakeRecord;
using testkit::StandIns;

namespace {

// A text of many lines with what python and the shell would read: a
// backslash sequence, a dollar, a tab.
std::string longText() {
    std::string out;
    for (int i = 0; i < 60; ++i) out += "line \\n $HOME\t" + std::to_string(i) + "\n";
    return out;
}

struct ScriptRun {
    std::string printed;
    std::optional<FakeRecord> shown;  // the last record of the fake
};

// Runs a script with the fake tkinter, pressing `press` (nullptr: the
// first button) and answering an input box with `answer`.
ScriptRun runScript(std::string const &command, char const *press, char const *answer = nullptr) {
    StandIns s;
    s.real("python3");
    std::string const log = s.file("tk.log");
    ::setenv("PYTHONPATH", testkit::fakePythonPath().c_str(), 1);
    ::setenv("FAKE_TK_LOG", log.c_str(), 1);
    press ? ::setenv("FAKE_TK_PRESS", press, 1) : ::unsetenv("FAKE_TK_PRESS");
    answer ? ::setenv("FAKE_TK_ANSWER", answer, 1) : ::unsetenv("FAKE_TK_ANSWER");
    ScriptRun r;
    r.printed = s.runShell(command).out;
    for (char const *name : {"PYTHONPATH", "FAKE_TK_LOG", "FAKE_TK_PRESS", "FAKE_TK_ANSWER"}) ::unsetenv(name);
    auto const records = testkit::fakeRecords(log);
    if (!records.empty()) r.shown = records.back();
    return r;
}

}  // namespace

// A long message gets the script's own scrolling window: it shows the text
// as written, and every button answers as Tk's box would.
TEST(TkinterBuilders, LongMessageWindowAnswers) {
    struct Case {
        char const *type;
        int defaultButton;
        char const *press;
        char const *printed;
    } const cases[] = {
        {"yesnocancel", 1, "Yes", "1\n"}, {"yesnocancel", 1, "No", "2\n"},  {"yesnocancel", 1, "Cancel", "0\n"},
        {"okcancel", 1, "Ok", "1\n"},     {"okcancel", 0, "Cancel", "0\n"}, {"yesno", 1, "No", "0\n"},
        {"ok", 1, nullptr, "1\n"},
    };
    std::string const text = longText();
    for (Case const &c : cases) {
        Box const box = Box::from("T", text.c_str(), c.type, "info", c.defaultButton);
        ScriptRun const r = runScript(python3Box(box, "python3"), c.press);
        EXPECT_EQ(r.printed, c.printed) << c.type << " " << (c.press ? c.press : "");
        ASSERT_TRUE(r.shown) << c.type;
        EXPECT_EQ(r.shown->at("_call"), "longwindow");
        EXPECT_EQ(r.shown->at("message"), text);
        EXPECT_EQ(r.shown->at("title"), "T");
    }
    // Tk's own box for a message its column still holds.
    ScriptRun const fits = runScript(python3Box(Box::from("T", "Go on?", "yesno", "info", 1), "python3"), "Yes");
    ASSERT_TRUE(fits.shown);
    EXPECT_EQ(fits.shown->at("_call"), "askyesno");
}

// A long prompt: the window with an entry below the text; OK answers the
// entry's text, Cancel null, and a password entry hides its typing.
TEST(TkinterBuilders, LongPromptWindowAnswers) {
    std::string const prompt = std::string(400, 'p');
    struct Case {
        char const *defaultInput;
        char const *answer;
        char const *printed;
    } const cases[] = {{"Ann", "Bob", "1Bob\n"}, {"Ann", nullptr, "0\n"}, {nullptr, "secret", "1secret\n"}};
    for (Case const &c : cases) {
        ScriptRun const r = runScript(python3Input({"T", prompt.c_str(), c.defaultInput}, "python3"), nullptr, c.answer);
        EXPECT_EQ(r.printed, c.printed);
        ASSERT_TRUE(r.shown);
        EXPECT_EQ(r.shown->at("prompt"), prompt);
        EXPECT_EQ(r.shown->count("initialvalue") ? r.shown->at("initialvalue") : "(none)",
                  c.defaultInput ? c.defaultInput : "(none)");
        EXPECT_EQ(r.shown->count("show") ? r.shown->at("show") : "", c.defaultInput ? "" : "*");
    }
}
