// The file dialogs against the real programs, on files of a temporary
// tree: each dialog shown under Xvfb, answered through xdotool, its answer
// read back from the library call.
#include "dialogs.hpp"

#include "support/standins.hpp"

#include <sys/stat.h>
#include <thread>

namespace e2e {
namespace {

// <home>/tree with a.txt, b.txt, z.png and the folder sub.
std::string makeTree(Session &session) {
    std::string const root = session.home() + "/tree";
    ::mkdir(root.c_str(), 0755);
    ::mkdir((root + "/sub").c_str(), 0755);
    for (char const *f : {"a.txt", "b.txt", "z.png"}) testkit::writeFile(root + "/" + f, "x");
    return root;
}

class ZenityFiles : public E2eTest {
protected:
    CallOptions options() {
        CallOptions o;
        o.env["PATH"] = programs.path();
        return o;
    }
    // zenity's file chooser lets an immediate Return go to its completion.
    void pauseThen(std::vector<std::string> const &keys) {
        std::this_thread::sleep_for(Millis(700));
        x.keys(keys);
    }
    Programs programs{"zenity"};
};

TEST_F(ZenityFiles, SavesANewNameInAnExistingFolder) {
    std::string const root = makeTree(*session);
    ShownDialog const shown = showAndAnswer(*session, x, {"saveFileDialog", "E2E Save", root + "/new.txt", "Text", "*.txt"},
                                            options(), "E2E Save", [&](std::string const &) { pauseThen({"Return"}); });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), "zenity");
    EXPECT_EQ(shown.report.value("result"), root + "/new.txt") << shown.report.describe();
    std::cerr << "screenshot: " << shown.screenshot << "\n";
}

TEST_F(ZenityFiles, OpensOneAndSeveralFiles) {
    std::string const root = makeTree(*session);
    ShownDialog one = showAndAnswer(*session, x, {"openFileDialog", "E2E Open", root + "/a.txt", "NULL", "0"}, options(),
                                    "E2E Open", [&](std::string const &) { pauseThen({"Return"}); });
    ASSERT_TRUE(one.shown);
    EXPECT_EQ(one.report.value("result"), root + "/a.txt") << one.report.describe();

    ShownDialog several =
        showAndAnswer(*session, x, {"openFileDialog", "E2E Open", root + "/a.txt", "NULL", "1"}, options(), "E2E Open",
                      [&](std::string const &) { pauseThen({"shift+Down", "Return"}); });
    ASSERT_TRUE(several.shown);
    EXPECT_EQ(several.report.value("result"), root + "/a.txt|" + root + "/b.txt") << several.report.describe();
}

// With the filter *.txt the list holds a.txt, b.txt and sub: the row above
// the last is b.txt.  Were z.png offered, it would be the last row, and the
// row above it the folder sub, which Return would open instead of choosing.
TEST_F(ZenityFiles, FilterHidesOtherFiles) {
    std::string const root = makeTree(*session);
    ShownDialog shown =
        showAndAnswer(*session, x, {"openFileDialog", "E2E Filter", root + "/a.txt", "Text files", "0", "*.txt"},
                      options(), "E2E Filter", [&](std::string const &) { pauseThen({"End", "Up", "Return"}); });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("result"), root + "/b.txt") << shown.report.describe();
    std::cerr << "screenshot: " << shown.screenshot << "\n";
}

// The folder comes up selected in its parent; Return would open it, the OK
// button chooses it.
TEST_F(ZenityFiles, SelectsAFolder) {
    std::string const root = makeTree(*session);
    ShownDialog shown = showAndAnswer(*session, x, {"selectFolderDialog", "E2E Folder", root + "/sub"}, options(),
                                      "E2E Folder", [&](std::string const &) { pauseThen({"alt+o"}); });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), "zenity");
    EXPECT_EQ(shown.report.value("result"), root + "/sub") << shown.report.describe();
    std::cerr << "screenshot: " << shown.screenshot << "\n";
}

}  // namespace
}  // namespace e2e
