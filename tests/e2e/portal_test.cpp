// The file dialogs through the real desktop portal: xdg-desktop-portal
// started by the session's bus, with its GTK or its KDE chooser as the
// desktop picks it, and no dialog program on PATH.  The chooser is answered
// through the keyboard as a person would; the answers come back through
// the library and through the tool.  A sandboxed caller's notification
// goes through the same portal to the desktop's daemon.
#include "dialogs.hpp"

#include "support/standins.hpp"
#include "gulvex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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
    // GTK's location field takes a path typed; KDE's gets it pasted, since
    // its completion list, popping up between letters, can take some.
    void enterPath(std::string const &path) {
        bool const gtk = GetParam().name == "gtk";
        pauseThen({gtk ? "ctrl+l" : "ctrl+a"});
        std::this_thread::sleep_for(Millis(300));
        if (gtk)
            x.type(path, 20);
        else
            x.paste(path);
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
        bool const folder = std::string(c.name) == "folder";
        bool const gtk = GetParam().name == "gtk";
        ShownDialog const shown = showAndAnswer(*session, x, c.args, options(), c.args[1], [&](std::string const &id) {
            // GTK's folder chooser opens on Recent, where a typed folder
            // leaves Select greyed.
            if (folder && gtk) pauseThen({"alt+Home"});
            if (folder && !gtk) {
                // KDE's folder chooser keeps the keyboard on a tree of the
                // whole file system (or on OK, by version).  Below the tree,
                // along the window's foot, is its location field; as a path
                // is entered there, the tree walks down to it one level at a
                // time, and OK takes the folder the walk has reached.  So OK
                // (at the foot's right, before Cancel) is pressed once the
                // tree has left its first view and settled, or after a few
                // seconds: the tree shows /tmp, whose entries come and go
                // while other tests run, so it may never settle.
                std::this_thread::sleep_for(Millis(800));
                Rect const w = x.geometry(id);
                Rect const tree{w.x + 190, w.y + 40, w.width - 230, w.height - 130};
                std::string const first = areaDigest(tree);
                x.click(w.x + w.width - 200, w.y + w.height - 63);
                std::this_thread::sleep_for(Millis(300));
                x.keys({"ctrl+a"});
                x.paste(c.typed);
                std::this_thread::sleep_for(Millis(500));
                x.keys({"Return"});
                waitUntil([&] { return areaDigest(tree) != first; }, Millis(10000), Millis(200));
                waitSettled(tree, Millis(1500), Millis(6000));
                session->screenshot();  // what is answered
                x.click(w.x + w.width - 140, w.y + w.height - 24);
            } else if (c.typed.empty())
                pauseThen({"Return"});
            else
                enterPath(c.typed);
            if (folder && gtk) x.pressUntilGone(c.args[1], {"Return"});
        });
        ASSERT_TRUE(shown.shown) << c.name;
        EXPECT_EQ(shown.report.value("backend"), "portal") << c.name;
        EXPECT_EQ(shown.report.value("result"), c.expected) << c.name << " " << shown.report.describe();
    }
}

// Two files chosen at once come back joined by "|", through the library
// and through the tool.  GTK: the location field opens their folder, then
// ctrl+A selects every file in it; KDE: the name field opens the folder,
// then takes the two names quoted.
TEST_P(PortalFiles, TwoFilesChosen) {
    std::string const two = root + "/two";
    ::mkdir(two.c_str(), 0755);
    for (char const *f : {"c.txt", "d.txt"}) testkit::writeFile(two + "/" + f, "x");
    bool const gtk = GetParam().name == "gtk";
    auto chooseBoth = [&] {
        if (gtk) {
            enterPath(two + "/");
            std::this_thread::sleep_for(Millis(800));
            x.keys({"ctrl+a"});
            std::this_thread::sleep_for(Millis(300));
            x.keys({"alt+o"});
        } else {
            enterPath(two + "/");
            enterPath("\"c.txt\" \"d.txt\"");
        }
    };
    std::string const both = two + "/c.txt|" + two + "/d.txt";
    ShownDialog const shown = showAndAnswer(*session, x, {"openFileDialog", "Portal Two", root + "/", "NULL", "1"},
                                            options(), "Portal Two", [&](std::string const &) { chooseBoth(); });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), "portal");
    EXPECT_EQ(shown.report.value("result"), both) << shown.report.describe();
#ifdef MORLANK_PROGRAM
    std::string const out = session->file("tool.out");
    Process &tool = session->start({{MORLANK_PROGRAM, "open", "--multiple", "--title", "Portal Tool Two", "--path", root + "/"},
                                    {{"PATH", none.path()}}, out, session->file("tool.err")});
    std::optional<std::string> const window = x.waitWindow("Portal Tool Two", Millis(20000), [&] { return !tool.running(); });
    ASSERT_TRUE(window) << testkit::readFile(session->file("tool.err"));
    x.focus(*window);
    chooseBoth();
    ASSERT_TRUE(waitUntil([&] { return !tool.running(); }, Millis(20000), Millis(50)));
    EXPECT_EQ(testkit::readFile(out), two + "/c.txt\n" + two + "/d.txt\n") << testkit::readFile(session->file("tool.err"));
#endif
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

// A started dialog's cancel closes the real chooser: the handle answers
// a cancel and the window goes, also when the cancel comes as the chooser
// is being made (a Close the portal gets then would be lost, and the
// chooser would stay without its caller).
TEST_P(PortalFiles, CancelledHandleClosesTheChooser) {
    for (bool early : {false, true}) {
        std::string const cancelNow = session->file(early ? "cancel-early" : "cancel-now");
        CallOptions o = options();
        o.query = false;
        Call call(*session, {"cancelOpenFileDialog", "Portal Handle", root + "/", cancelNow}, o);
        if (!early) {
            ASSERT_TRUE(x.waitWindow("Portal Handle", Millis(20000), [&] { return !call.running(); }))
                << call.report().describe();
            std::this_thread::sleep_for(Millis(800));
        }
        testkit::writeFile(cancelNow, "");
        CallReport const report = call.finish();
        EXPECT_EQ(report.value("readyBeforeCancel"), "0") << report.describe();
        EXPECT_EQ(report.value("result"), std::to_string(GULVEX_CANCELLED)) << early << " " << report.describe();
        // The caller has ended: a chooser still there now stays for good.
        std::this_thread::sleep_for(Millis(1500));
        EXPECT_FALSE(x.waitWindow("Portal Handle", Millis(1000), [] { return false; }))
            << (early ? "early: " : "") << "the chooser is still there";
        if (HasFailure()) return;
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
    enterPath(root + "/a.txt");
    ASSERT_TRUE(waitUntil([&] { return !tool.running(); }, Millis(20000), Millis(50)));
    EXPECT_EQ(testkit::readFile(out), root + "/a.txt\n") << testkit::readFile(session->file("tool.err"));
}
#endif

INSTANTIATE_TEST_SUITE_P(Desktops, PortalFiles,
                         ::testing::Values(Desktop{"gtk", "GNOME"}, Desktop{"kde", "KDE"}),
                         [](auto const &info) { return info.param.name; });

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// A caller in a bubblewrap sandbox that sees only the system's files, the
// session bus's socket, the document portal's files and a /.flatpak-info,
// as an application of a Flatpak does: no display, no dialog program.  The
// host's chooser answers, and the answer is the document portal's path of
// the chosen file.
class SandboxedCaller : public PortalFiles {
protected:
    // The command that runs `argv` inside the sandbox; `out` is its one
    // writable folder.
    std::vector<std::string> sandboxed(std::vector<std::string> const &argv, std::string const &out) {
        std::string const info = session->file("flatpak-info");
        testkit::writeFile(info, "[Application]\nname=org.example.Morlank\n\n[Instance]\ninstance-id=1\n");
        std::string const runtime = session->file("runtime");
        std::vector<std::string> cmd{"bwrap", "--ro-bind", "/usr", "/usr", "--symlink", "usr/lib", "/lib",
                                     "--symlink", "usr/lib64", "/lib64", "--symlink", "usr/bin", "/bin",
                                     "--symlink", "usr/sbin", "/sbin", "--proc", "/proc", "--dev", "/dev",
                                     "--tmpfs", "/tmp", "--ro-bind", info, "/.flatpak-info",
                                     "--dir", runtime, "--bind", session->file("bus"), runtime + "/bus",
                                     "--bind", runtime + "/doc", runtime + "/doc",
                                     "--ro-bind", BUILD_TREE, BUILD_TREE, "--bind", out, out,
                                     "--unsetenv", "DISPLAY", "--setenv", "PATH", "/nonexistent",
                                     "--setenv", "DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime + "/bus",
                                     "--die-with-parent", "--"};
        cmd.insert(cmd.end(), argv.begin(), argv.end());
        return cmd;
    }
    // The document portal mounts its files when first asked.
    void startDocuments() {
        RunResult const r = run({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.portal.Documents",
                                 "/org/freedesktop/portal/documents", "org.freedesktop.portal.Documents.GetMountPoint"},
                                Millis(15000));
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    // Starts the sandboxed command, its output to `out`, its errors to
    // sandbox.err.
    Process &startSandboxed(std::vector<std::string> const &command, std::string const &out) {
        // Newer portals find the sandbox's processes through the file
        // bubblewrap writes on its --info-fd, where Flatpak keeps it.
        std::string const instance = session->file("runtime") + "/.flatpak/1";
        run({"mkdir", "-p", instance});
        int const info = ::open((instance + "/bwrapinfo.json").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> withInfo = command;
        withInfo.insert(withInfo.begin() + 1, {"--info-fd", std::to_string(info)});
        Process &p = session->start({withInfo, {}, out, session->file("sandbox.err"), info});
        ::close(info);
        return p;
    }
    // Runs the command, answers the chooser named `window` with `path`
    // and returns what the command wrote to `out`.
    std::string answerFromSandbox(std::vector<std::string> const &command, std::string const &window,
                                  std::string const &path, std::string const &out) {
        Process &p = startSandboxed(command, out);
        std::optional<std::string> const shown = x.waitWindow(window, Millis(20000), [&] { return !p.running(); });
        if (!shown) return "no window: " + testkit::readFile(session->file("sandbox.err"));
        x.focus(*shown);
        enterPath(path);
        if (!waitUntil([&] { return !p.running(); }, Millis(20000), Millis(50))) return "no end";
        return testkit::readFile(out);
    }
};

TEST_P(SandboxedCaller, GetsADocumentPath) {
    startDocuments();
    std::string const out = session->file("out");
    ::mkdir(out.c_str(), 0755);
    std::string const docs = session->file("runtime") + "/doc/";

    CallOptions traced;
    traced.settings["gulvex_verbose"] = 1;
    std::vector<std::string> const call =
        callCommand({"openFileDialog", "Sandbox Open", "NULL", "NULL", "0"}, traced, out + "/report");
    std::string const said =
        answerFromSandbox(sandboxed(call, out), "Sandbox Open", root + "/a.txt", session->file("call.out"));
    std::map<std::string, std::string> report = readReport(out + "/report");
    ASSERT_NE(report["result"], "") << said << testkit::readFile(session->file("sandbox.err"));
    EXPECT_EQ(report["backend"], "portal");
    ASSERT_EQ(report["result"].rfind(docs, 0), 0u) << report["result"] << "\n" << said << "\n"
                                                   << testkit::readFile(session->file("call.out"));
    EXPECT_EQ(report["result"].substr(report["result"].rfind('/')), "/a.txt");

#ifdef MORLANK_PROGRAM
    std::string const printed = answerFromSandbox(sandboxed({MORLANK_PROGRAM, "open", "--title", "Sandbox Tool"}, out),
                                                  "Sandbox Tool", root + "/b.txt", session->file("tool.out"));
    ASSERT_EQ(printed.rfind(docs, 0), 0u) << printed;
    EXPECT_EQ(printed.substr(printed.rfind('/')), "/b.txt\n");
#endif
}

// A notification from the sandbox goes to the real portal, which takes its
// serialized themed icon and hands the popup to the desktop's daemon (dunst,
// through the GTK backend): it shows the icon of the icon type's theme name.
TEST_P(SandboxedCaller, NotificationReachesTheDaemonWithItsIcon) {
    // dunst looks the icon's name up in a folder of the test's own (the
    // themes' icon files differ between releases): a small orange square
    // named as the theme names the warning icon.
    std::string const icons = session->file("icons");
    ::mkdir(icons.c_str(), 0755);
    static char const kSquare[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04\x08\x06"
        "\x00\x00\x00\xa9\xf1\x9e\x7e\x00\x00\x00\x12\x49\x44\x41\x54\x78\xda\x63\xf8\xdf\xc0\xf0\x1f\x19\x33"
        "\x90\x2e\x00\x00\x50\x4f\x27\xe1\x11\x72\x2a\x59\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    testkit::writeFile(icons + "/dialog-warning.png", std::string(kSquare, sizeof kSquare - 1));
    session->startDunst(icons);
    std::string const out = session->file("out");
    ::mkdir(out.c_str(), 0755);
    // No document is passed: the sandbox's folder of them stays empty.
    ::mkdir((session->file("runtime") + "/doc").c_str(), 0700);
    CallOptions traced;
    traced.settings["gulvex_verbose"] = 1;
    std::vector<std::string> const call =
        callCommand({"notifyPopup", "Sandbox Note", "The backup has finished.", "warning"}, traced, out + "/report");
    Process &p = startSandboxed(sandboxed(call, out), session->file("call.out"));
    ASSERT_EQ(p.wait(Millis(20000)), std::optional<int>(0)) << testkit::readFile(session->file("sandbox.err"));
    std::map<std::string, std::string> report = readReport(out + "/report");
    EXPECT_EQ(report["backend"], "portal");
    EXPECT_EQ(report["result"], "1") << testkit::readFile(session->file("call.out"));
    EXPECT_NE(testkit::readFile(session->file("call.out")).find("dbusCall: org.freedesktop.portal.Notification.AddNotification"),
              std::string::npos);
    std::vector<Notification> const got = session->notifications(1);
    ASSERT_EQ(got.size(), 1u) << session->logs();
    EXPECT_EQ(got[0].summary, "Sandbox Note");
    EXPECT_EQ(got[0].body, "The backup has finished.");
    EXPECT_EQ(got[0].iconPath, icons + "/dialog-warning.png");
}

INSTANTIATE_TEST_SUITE_P(Desktops, SandboxedCaller, ::testing::Values(Desktop{"gtk", "GNOME"}),
                         [](auto const &info) { return info.param.name; });

}  // namespace
}  // namespace e2e
