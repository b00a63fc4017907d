// A dialog program that reaches an X server which refuses it: the server
// takes the connection on its socket and turns the client away for want of
// its cookie, so that the program starts, cannot open its display and exits
// as it would for Cancel.  The call must say that the program failed.
#include "call.hpp"
#include "session.hpp"

#include <gtest/gtest.h>

namespace e2e {

TEST(DisplayFailure, RefusedClientIsAProgramFailure) {
    Session session;
    std::string const refusing = session.startRefusingServer();
    struct Case {
        char const *name;
        CallArgs args;
    } const cases[] = {
        {"input box", {"inputBox", "E2E Refused", "Name?", "x"}},
        {"message box", {"messageBox", "E2E Refused", "Go on?", "okcancel", "info", "1"}},
    };
    for (Case const &c : cases) {
        CallOptions options;
        // zenity alone among the graphic programs, and a client without
        // the server's cookie.
        options.env = {{"DISPLAY", refusing}, {"XAUTHORITY", "/dev/null"}, {"XDG_SESSION_DESKTOP", std::nullopt}};
        options.query = false;
        Call call(session, c.args, options);
        CallReport const r = call.finish();
        EXPECT_EQ(r.value("lastError"), "3") << c.name << ": " << r.describe();
        EXPECT_NE(r.value("why").find("could not open its display"), std::string::npos) << c.name << ": " << r.describe();
        // The program's own words: GTK 3 and GTK 4 say it differently.
        std::string const why = r.value("why");
        EXPECT_TRUE(why.find("cannot open display") != std::string::npos ||
                    why.find("Failed to open display") != std::string::npos)
            << c.name << ": " << r.describe();
    }
}

}  // namespace e2e
