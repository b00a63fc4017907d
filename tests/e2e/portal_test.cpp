// The file dialogs through the real desktop portal: xdg-desktop-portal
// started by the session's bus, with its GTK or its KDE chooser as the
// desktop picks it, and no dialog program on PATH.  The chooser is answered
// through the keyboard as a person would; the answers come back through
// the library and through the tool.
#include "dialogs.hpp"

#include "support/standins.hpp"

#include <sys/stat.h>
#include <thread>

namespace e2e {
namespace {

struct Desktop {
    std::string name;     // in test names
    std::string current;  // XDG_CURRENT_DESKTOP, which picks the chooser
};

// At 1280x800 the GTK chooser's buttons are off the screen.
SessionOptions portalSession(Desktop const &desktop) {
    SessionOptions o;
    o.screen = "1600x1200x24";
    o.activation = true;
    o.env = {{"XDG_CURRENT_DESKTOP", desktop.current}};
    return o;
}

class PortalFiles : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        session = std::make_unique<Session>(portalSession(GetParam()));
        root = session->home() + "/tree";
        ::mkdir(root.c_str(), 0755);
        ::mkdir((root + "/sub").c_str(), 0755);
        for (char const *f : {"a.txt", "b.txt"}) testkit::writeFile(root + "/" + f, "x");
    }
    void TearDown() override {
        if (HasFailure()) std::cerr << session->logs();
        session.reset();
    }
    CallOptions options() {
        CallOptions o;
        o.env["PATH"] = none.path();
        return o;
    }
    // The chooser takes keys only a moment after it maps.
    void pauseThen(std::vector<std::string> const &keys) {
        std::this_thread::sleep_for(Millis(800));
        x.keys(keys);
    }
    void typePath(std::string const &path) {
        pauseThen({GetParam().name == "gtk" ? "ctrl+l" : "ctrl+a"});
        std::this_thread::sleep_for(Millis(300));
        x.type(path, 20);
        std::this_thread::sleep_for(Millis(300));
        x.keys({"Return"});
    }
    std::unique_ptr<Session> session;
    XDriver x;
    Programs none{std::vector<std::string>{}};
    std::string root;
};

TEST_P(PortalFiles, EveryDialogAnswers) {
    struct Case {
        char const *name;
        CallArgs args;
        std::string typed;  // "" = the answer the chooser proposes
        std::string expected;
    } const cases[] = {
        {"save", {"saveFileDialog", "Portal Save", root + "/new.txt", "Text", "*.txt"}, "", root + "/new.txt"},
        {"open", {"openFileDialog", "Portal Open", root + "/", "Text", "0", "*.txt"}, root + "/a.txt", root + "/a.txt"},
        {"multiple", {"openFileDialog", "Portal Many", root + "/", "NULL", "1"}, root + "/b.txt", root + "/b.txt"},
        {"folder", {"selectFolderDialog", "Portal Folder", root + "/"}, root + "/sub", root + "/sub"},
    };
    for (Case const &c : cases) {
        // KDE's folder chooser keeps the keyboard on a tree of the whole
        // file system, and the typed path does not reach its location
        // field: it is left to the stand-in suite.
        if (std::string(c.name) == "folder" && GetParam().name == "kde") continue;
        bool const folder = std::string(c.name) == "folder";
        ShownDialog const shown = showAndAnswer(*session, x, c.args, options(), c.args[1], [&](std::string const &) {
            // GTK's folder chooser opens on Recent, where a typed folder
            // leaves Select greyed.
            if (folder && GetParam().name == "gtk") pauseThen({"alt+Home"});
            if (c.typed.empty())
                pauseThen({"Return"});
            else
                typePath(c.typed);
            if (folder) x.pressUntilGone(c.args[1], {"Return"});
        });
        ASSERT_TRUE(shown.shown) << c.name;
        EXPECT_EQ(shown.report.value("backend"), "portal") << c.name;
        EXPECT_EQ(shown.report.value("result"), c.expected) << c.name << " " << shown.report.describe();
    }
}

// Escape and the Cancel button end the call with no answer.
TEST_P(PortalFiles, CancelGivesNoAnswer) {
    std::vector<std::string> const keys = GetParam().name == "gtk" ? std::vector<std::string>{"Escape", "alt+c"}
                                                                   : std::vector<std::string>{"Escape"};
    for (std::string const &key : keys) {
        ShownDialog const shown = showAndAnswer(*session, x, {"openFileDialog", "Portal Cancel", root + "/", "NULL", "0"},
                                                options(), "Portal Cancel", [&](std::string const &) { pauseThen({key}); });
        ASSERT_TRUE(shown.shown) << key;
        EXPECT_EQ(shown.report.value("result"), "(null)") << key << " " << shown.report.describe();
    }
}

#ifdef MORLANK_PROGRAM
// The tool prints the chosen file, as it does with any program.
TEST_P(PortalFiles, TheToolAnswers) {
    std::string const out = session->file("tool.out");
    Process &tool = session->start({{MORLANK_PROGRAM, "open", "--title", "Portal Tool", "--path", root + "/"},
                                    {{"PATH", none.path()}}, out, session->file("tool.err")});
    std::optional<std::string> const window = x.waitWindow("Portal Tool", Millis(20000), [&] { return !tool.running(); });
    ASSERT_TRUE(window) << testkit::readFile(session->file("tool.err"));
    x.focus(*window);
    typePath(root + "/a.txt");
    ASSERT_TRUE(waitUntil([&] { return !tool.running(); }, Millis(20000), Millis(50)));
    EXPECT_EQ(testkit::readFile(out), root + "/a.txt\n") << testkit::readFile(session->file("tool.err"));
}
#endif

INSTANTIATE_TEST_SUITE_P(Desktops, PortalFiles,
                         ::testing::Values(Desktop{"gtk", "GNOME"}, Desktop{"kde", "KDE"}),
                         [](auto const &info) { return info.param.name; });

}  // namespace
}  // namespace e2e
