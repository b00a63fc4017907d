// The xmessage family's builders (xmessage, gxmessage), checked through the
// arguments the program receives from /bin/sh and what it reads on its
// standard input (a stand-in records both).
#include "backends/xmessage.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

using namespace gvx;
using testkit::argvOf;
using testkit::Reply;
using testkit::CallReceived;
using testkit::StandIns;
using Args = std::vector<std::string>;

namespace {

Box box(char const *type, int defaultButton, char const *title, char const *message) {
    return Box::from(title, message, type, "info", defaultButton);
}

// The arguments and the standard input (in `seen`) `program` received.
CallReceived receivedBy(std::string const &command, std::string const &program) {
    return testkit::receivedBy(command, program, "cat");
}

}  // namespace

// The exact line is the point here: it documents the command of a message
// box and the exit codes its buttons give.
TEST(XmessageBuilders, GoldenLineOfTheMessageBox) {
    EXPECT_EQ(xmessageBox(box("okcancel", 2, "T", "M"), "xmessage"),
              "xmessage -buttons Ok:101,Cancel:100 -center \"M\" -title  \"T\" ; x=$? ; case $x in 101) echo 1;x=0;; "
              "102) echo 2;x=0;; *) echo 0;; esac;exit $x");
}

// A message beginning with "-" would be read as an option: it comes on
// standard input instead.
TEST(XmessageBuilders, MessageBoxArgv) {
    struct Case {
        Box b;
        char const *program;
        Args argv;
        char const *input;
    } const cases[] = {
        {box("okcancel", 2, "T", "M"), "xmessage", {"-buttons", "Ok:101,Cancel:100", "-center", "M", "-title", "T"}, ""},
        {box("okcancel", 0, "T", "M"), "xmessage",
         {"-buttons", "Ok:101,Cancel:100", "-default", "Cancel", "-center", "M", "-title", "T"}, ""},
        {box("yesnocancel", 2, "", "M"), "gxmessage",
         {"-buttons", "Yes:101,No:102,Cancel:100", "-default", "No", "-center", "M"}, ""},
        {box("yesno", 1, "", "$M"), "gxmessage", {"-buttons", "Yes:101,No:100", "-default", "Yes", "-center", "$M"}, ""},
        {box("ok", 1, "T", "-5 degrees"), "xmessage",
         {"-buttons", "Ok:101", "-default", "Ok", "-center", "-file", "-", "-title", "T"}, "-5 degrees"},
    };
    for (Case const &c : cases) {
        CallReceived const r = receivedBy(xmessageBox(c.b, c.program), c.program);
        EXPECT_EQ(r.argv, c.argv) << c.b.message;
        EXPECT_EQ(r.seen, c.input) << c.b.message;
    }
}

// The buttons' codes are ones no other ending gives: Escape and a window
// taken away (exit 1) read as Cancel.
TEST(XmessageBuilders, MessageBoxAnswerTails) {
    struct Case {
        int status;
        char const *printed;
    } const cases[] = {{101, "1\n"}, {102, "2\n"}, {100, "0\n"}, {1, "0\n"}, {0, "0\n"}};
    for (Case const &c : cases) {
        StandIns s;
        s.add("gxmessage", {{"", c.status}});
        EXPECT_EQ(s.runShell(xmessageBox(box("yesnocancel", 1, "T", "M"), "gxmessage")).out, c.printed) << c.status;
    }
}

// The typed text stays visible in password mode; a message beginning with
// "-" comes on standard input.  Ok exits 2, which Escape (1) cannot give.
TEST(XmessageBuilders, InputArgvAndAnswer) {
    struct Case {
        input::Texts t;
        Args argv;
        char const *input;
    } const cases[] = {
        {{"T", "M", "D"}, {"-buttons", "Ok:2,Cancel:0", "-center", "M", "-title", "T", "-entrytext", "D"}, ""},
        {{"T", "M", nullptr}, {"-buttons", "Ok:2,Cancel:0", "-center", "M", "-title", "T", "-entrytext", ""}, ""},
        {{"", "M", "D"}, {"-buttons", "Ok:2,Cancel:0", "-center", "M", "-entrytext", "D"}, ""},
        {{"T", "-iconic", ""},
         {"-buttons", "Ok:2,Cancel:0", "-center", "-file", "-", "-title", "T", "-entrytext", ""}, "-iconic"},
    };
    for (Case const &c : cases) {
        CallReceived const r = receivedBy(xmessageInput(c.t, "gxmessage"), "gxmessage");
        EXPECT_EQ(r.argv, c.argv) << c.t.message;
        EXPECT_EQ(r.seen, c.input) << c.t.message;
    }
    struct Ending {
        Reply reply;
        char const *printed;
    } const endings[] = {{{"Ann\n", 2}, "1Ann\n"}, {{"Ann\n", 1}, "0Ann\n"}, {{"", 0}, "0\n"}};
    for (Ending const &e : endings) {
        StandIns s;
        s.add("gxmessage", {e.reply});
        EXPECT_EQ(s.runShell(xmessageInput({"T", "M", "D"}, "gxmessage")).out, e.printed) << e.reply.status;
    }
}

// gxmessage wraps a long line in a window sized for the wrapped text;
// xmessage, which cannot wrap, gets the line broken at its blanks.  Lines
// that fit, however many, stay as they are.
TEST(XmessageBuilders, LongLines) {
    std::string line;
    while (line.size() < 1000) line += "lorem ipsum ";
    std::string lines;
    for (int i = 0; i < 60; ++i) lines += "a line of its own\n";
    struct Case {
        char const *program;
        std::string message;
        Args wrap;  // the options before -buttons
    } const cases[] = {
        {"gxmessage", line, {"-wrap", "-geometry", "900x282"}},
        {"gxmessage", lines, {}},
        {"gxmessage", std::string(120, 'w'), {}},
        {"gxmessage", std::string(121, 'w'), {"-wrap", "-geometry", "900x156"}},
        {"xmessage", lines, {}},
    };
    for (Case const &c : cases) {
        CallReceived const r = receivedBy(xmessageBox(box("ok", 1, "T", c.message.c_str()), c.program), c.program);
        Args const head(r.argv.begin(), r.argv.begin() + c.wrap.size());
        EXPECT_EQ(head, c.wrap) << c.program << " " << c.message.substr(0, 30);
        EXPECT_EQ(r.argv.at(c.wrap.size()), "-buttons");
        EXPECT_EQ(r.argv.at(c.wrap.size() + 5), c.message);
    }
    CallReceived const r = receivedBy(xmessageBox(box("ok", 1, "T", line.c_str()), "xmessage"), "xmessage");
    std::string const shown = r.argv.at(5);
    std::string rejoined = shown;
    for (char &ch : rejoined)
        if (ch == '\n') ch = ' ';
    EXPECT_EQ(rejoined, line);
    std::size_t width = 0;
    for (char ch : shown) {
        width = ch == '\n' ? 0 : width + 1;
        EXPECT_LE(width, 100u);
    }
    // The prompt of gxmessage's input box wraps as well.
    CallReceived const input = receivedBy(xmessageInput({"T", line.c_str(), "D"}, "gxmessage"), "gxmessage");
    EXPECT_EQ(Args(input.argv.begin(), input.argv.begin() + 3), (Args{"-wrap", "-geometry", "900x282"}));
}
