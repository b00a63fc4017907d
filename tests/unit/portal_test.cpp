// The file dialogs through the desktop's file chooser portal: the pure
// parts on tables, then the calls against a stand-in portal on a private
// bus, which records every option and answers as each case scripts.
#include "backends/portal.hpp"
#include "gulvex.h"
#include "support/fake_portal.hpp"
#include "unit/file_helpers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <thread>
#include <unistd.h>

using filetest::res;
using testkit::PrivateBus;
using testkit::StandIns;
using testkit::readFile;
using testkit::writeFile;

namespace {

// Each row pairs a URI with the path it must decode to, or null where the conversion must yield
// nothing. "%20" becomes a space and "%C3%A9" the two bytes c3 a9. The scheme matches in either
// case, and the host may be empty or "localhost". Another host, a missing "//", a cut or non-hex
// escape, "%00", a bare "?" and a URI without a path are all refused.
TEST(PortalParts, FileUris) {
    struct Case {
        char const *uri;
        char const *path;  // null: refused
    } const cases[] = {
        {"file:///tmp/a.txt", "/tmp/a.txt"},
        {"file:///tmp/with%20space/d%C3%A9.txt", "/tmp/with space/d\xc3\xa9.txt"},
        {"FILE:///x", "/x"},
        {"file://localhost/x%7Cy", "/x|y"},
        {"file:///a%0Ab", "/a\nb"},
        {"file://otherhost/x", nullptr},
        {"https://host/x", nullptr},
        {"/tmp/a.txt", nullptr},
        {"file:/tmp/a.txt", nullptr},
        {"file:///bad%2", nullptr},
        {"file:///bad%zz", nullptr},
        {"file:///nul%00x", nullptr},
        {"file:///q?x=1", nullptr},
        {"file://", nullptr},
    };
    for (Case const &c : cases) {
        std::optional<std::string> const got = gvx::pathOfFileUri(c.uri);
        // value_or puts a readable word into the comparison when a path was expected and none
        // came, instead of reading an empty optional. In the other branch *got is evaluated only
        // when the expectation fails, which is exactly when it holds a value.
        if (c.path)
            EXPECT_EQ(got.value_or("(refused)"), c.path) << c.uri;
        else
            EXPECT_FALSE(got) << c.uri << " gave " << *got;
    }
}

// A letter outside brackets turns into a set of both its cases, so "*.txt" and "*.TXT" give the
// same pattern, while digits, "?", "_" and "*" stay. A bracket set is copied unchanged. In "[]x]y"
// the "]" right after "[" is a member, so the set ends at the second "]" and only the "y" is
// widened.
TEST(PortalParts, GlobsIgnoreCase) {
    std::pair<char const *, char const *> const cases[] = {
        {"*.txt", "*.[tT][xX][tT]"},
        {"*.TXT", "*.[tT][xX][tT]"},
        {"a?9_*", "[aA]?9_*"},
        {"*.[ch]", "*.[ch]"},
        {"[]x]y", "[]x][yY]"},
        {"*", "*"},
    };
    for (auto const &[glob, expected] : cases) EXPECT_EQ(gvx::caseFreeGlob(glob), expected) << glob;
}

TEST(PortalParts, RequestPathAndAnswers) {
    // The sender's bus name loses its leading colon and its dot becomes an underscore, so ":1.42"
    // turns into "1_42", with the token as the last element of the path.
    EXPECT_EQ(gvx::portalRequestPath(":1.42", "tok"), "/org/freedesktop/portal/desktop/request/1_42/tok");
    using V = std::vector<std::string>;
    // Each name in brackets; "-" for none.
    auto names = [](std::uint32_t code, V const &uris, bool multiple) {
        std::optional<V> const got = gvx::portalAnswerNames(code, uris, multiple);
        // A refused answer reads "-" while a present but empty list would read "", so the two
        // cannot pass for each other.
        std::string r = got ? "" : "-";
        for (std::string const &name : got.value_or(V{})) r += "[" + name + "]";
        return r;
    };
    EXPECT_EQ(names(0, V{"file:///a", "file:///b"}, true), "[/a][/b]");
    EXPECT_EQ(names(0, V{"file:///a"}, false), "[/a]");
    EXPECT_EQ(names(0, V{"file:///a%7Cb"}, false), "[/a|b]");
    // At this level the names are still apart, so a decoded "|" is kept in a name. Only joining
    // several names into one string makes it a problem.
    EXPECT_EQ(names(0, V{"file:///a%7Cb", "file:///c"}, true), "[/a|b][/c]");
    // One URI that is no local file refuses the whole answer; the good name beside it is not
    // handed on alone.
    EXPECT_EQ(names(0, V{"file:///a", "http://x/b"}, true), "-");
    // A single-choice dialog takes exactly one name: two are refused here and none in the next
    // check.
    EXPECT_EQ(names(0, V{"file:///a", "file:///b"}, false), "-");
    EXPECT_EQ(names(0, V{}, false), "-");
    // A code other than 0 means no answer even when URIs come along with it.
    for (std::uint32_t cancel : {1u, 2u, 3u}) EXPECT_EQ(names(cancel, V{"file:///a"}, false), "-");
}

// A private bus, a stand-in portal on it and a desktop whose PATH holds
// only the stand-ins.
struct PortalDesk {
    filetest::Tree tree;
    // Members are built in the order they stand here. log and reply call s.file, so s must stay
    // above them, and the bus must exist before the constructor starts the portal on it. On
    // destruction the order is reversed, so portal goes before bus.
    StandIns s;
    PrivateBus bus;
    testkit::Started portal;
    std::string log = s.file("portal.log");
    std::string reply = s.file("portal.reply");

    // env belongs to the portal's process, not to the code under test, which gets its variables
    // from scenario(). With withPortal false the bus is up but nothing was started on it, which is
    // how the case of a missing service is made.
    explicit PortalDesk(std::map<std::string, std::string> env = {}, bool withPortal = true) {
        env["FAKE_PORTAL_LOG"] = log;
        env["FAKE_PORTAL_REPLY"] = reply;
        // Both files exist before the portal starts, so a log that is still empty can be read, and
        // a call made before a test scripts its reply finds valid JSON.
        writeFile(log, "");
        writeFile(reply, "{}");
        if (withPortal) portal = testkit::startFakePortal(bus, env);
    }
    testkit::Scenario scenario() const {
        testkit::Scenario sc = filetest::graphic(s);
        // The library under test finds the portal through this address, so it reaches the private
        // bus and not the session of whoever runs the tests.
        sc.env["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
        // These three are unset so that the surrounding session cannot change a result: SNAP and
        // GULVEX_PORTAL_FIRST each move the portal ahead of zenity, as the Query test below
        // checks. Tests that want them set put them into the returned scenario afterwards.
        sc.env["XDG_RUNTIME_DIR"] = std::nullopt;
        sc.env["SNAP"] = std::nullopt;
        sc.env["GULVEX_PORTAL_FIRST"] = std::nullopt;
        return sc;
    }
    // Gives a JSON string, quotes included, ready to go into a reply's "uris" list. The name is
    // not escaped here, so callers write the escapes themselves: uri("new%20name.txt") belongs
    // with tree.at("new name.txt").
    std::string uri(std::string const &name) const { return "\"file://" + tree.at(name) + "\""; }
};

char const *const kTxt[] = {"*.txt"};

// Each response the portal may give, through each dialog.
TEST(PortalCalls, EveryResponse) {
    PortalDesk d;
    std::string const a = d.uri("a.txt"), b = d.uri("b.txt"), dir = d.uri("dir");
    // What counts as a usable name depends on the dialog. Save accepts "new name.txt" but not a
    // file in the folder "nodir"; open refuses "missing.txt"; folder refuses a.txt. In the second
    // "many" row a "|" inside a name makes the whole answer (null). A missing file alone would not
    // do that, since ListCarriesEveryName expects such a name to be dropped and the others kept.
    struct Case {
        char const *dialog;  // save, open, many, folder
        std::string reply;
        std::string expected;
    } const cases[] = {
        {"save", "{\"code\": 0, \"uris\": [" + d.uri("new%20name.txt") + "]}", d.tree.at("new name.txt")},
        {"save", "{\"code\": 0, \"uris\": [" + d.uri("nodir/x.txt") + "]}", "(null)"},
        {"open", "{\"code\": 0, \"uris\": [" + a + "]}", d.tree.at("a.txt")},
        {"open", "{\"code\": 0, \"uris\": [" + d.uri("missing.txt") + "]}", "(null)"},
        {"open", "{\"code\": 0, \"uris\": [" + a + "], \"delay_ms\": 400}", d.tree.at("a.txt")},
        {"open", "{\"code\": 0, \"uris\": [" + a + "], \"other_path\": true}", d.tree.at("a.txt")},
        {"open", "{\"code\": 1, \"uris\": [" + a + "]}", "(null)"},
        {"open", "{\"code\": 2, \"uris\": [" + a + "]}", "(null)"},
        {"open", "{\"code\": 0, \"uris\": [\"sftp://host" + d.tree.at("a.txt") + "\"]}", "(null)"},
        {"open", "{\"code\": 0, \"uris\": [\"file://" + d.tree.at("a.txt") + "%G1\"]}", "(null)"},
        {"many", "{\"code\": 0, \"uris\": [" + a + ", " + b + "]}", d.tree.at("a.txt") + "|" + d.tree.at("b.txt")},
        {"many", "{\"code\": 0, \"uris\": [" + a + ", \"file:///x%7C" + d.tree.at("b.txt").substr(1) + "\"]}",
         "(null)"},
        {"folder", "{\"code\": 0, \"uris\": [" + dir + "]}", d.tree.at("dir")},
        {"folder", "{\"code\": 0, \"uris\": [" + a + "]}", "(null)"},
        {"folder", "{\"code\": 2}", "(null)"},
    };
    auto out = testkit::runScenario(d.scenario(), [&] {
        std::string r;
        for (Case const &c : cases) {
            // One process and one portal serve all rows, so the reply has to be rewritten before
            // each call.
            writeFile(d.reply, c.reply);
            std::string const dialog = c.dialog;
            // "many" is the open dialog with its last argument set to 1, and any other word falls
            // through to the folder dialog.
            char const *got = dialog == "save"     ? gulvex_saveFileDialog("T", nullptr, 0, nullptr, nullptr)
                              : dialog == "open"   ? gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 0)
                              : dialog == "many"   ? gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 1)
                                                   : gulvex_selectFolderDialog("T", nullptr);
            // The result is turned into text before the next call is made, so nothing here relies
            // on the pointer outliving its row.
            r += res(got) + "\n";
        }
        return r;
    });
    ASSERT_EQ(out.exitCode, 0) << out.describe();
    // The rows are compared as one text with a line per row, in table order, so the position of a
    // differing line tells the row.
    std::string expected;
    for (Case const &c : cases) expected += c.expected + "\n";
    EXPECT_EQ(out.value, expected);
}

// What each call hands the portal.
TEST(PortalCalls, Options) {
    PortalDesk d;
    char const *const notes[] = {"*.txt", "*.MD"};
    auto out = testkit::runScenario(d.scenario(), [&] {
        // Code 1 ends each call as a cancel at once. The results are ignored, because this test
        // looks only at what was logged.
        writeFile(d.reply, "{\"code\": 1}");
        // The default path is split at its last slash: "new.txt" is expected as current_name and
        // the rest, slash included, as current_folder.
        gulvex_saveFileDialog("Save it", d.tree.at("new.txt").c_str(), 2, notes, "Notes");
        // A path that ends in a slash names only a folder, so this call must send current_folder
        // and no current_name. No description is given either, so the pattern itself becomes the
        // filter's name.
        gulvex_openFileDialog("Open it", (d.tree.root + "/").c_str(), 1, kTxt, nullptr, 1);
        gulvex_selectFolderDialog("Pick", d.tree.at("dir").c_str());
        return std::string();
    });
    ASSERT_EQ(out.exitCode, 0) << out.describe();
    std::string const log = readFile(d.log);
    std::vector<std::string> lines;
    // Only text closed by a line feed becomes an entry, so an unfinished last line would make the
    // count below fall short of the three calls.
    for (std::size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(log.substr(at, end - at));
    ASSERT_EQ(lines.size(), 3u) << log;
    // Builds the text by which the log shows a byte array: the path's bytes and a closing zero, so
    // "/a/" gives {"bytes": [47, 97, 47, 0]}. The unsigned type keeps bytes above 127 positive; a
    // signed char would print negative numbers for them.
    auto bytes = [](std::string const &text) {
        std::string r = "{\"bytes\": [";
        for (unsigned char c : text) r += std::to_string(c) + ", ";
        return r + "0]}";
    };
    // Each part is looked for as a substring of one call's line, so the order of the options in
    // the log does not matter. The filter rows also show the patterns already made free of case
    // and an "All files" entry after the caller's own.
    struct Expect {
        std::size_t line;
        std::string part;
    } const expects[] = {
        {0, "\"method\": \"SaveFile\""},
        {0, "\"title\": \"Save it\""},
        {0, "\"parent\": \"\""},
        {0, "\"current_name\": \"new.txt\""},
        {0, "\"current_folder\": " + bytes(d.tree.root + "/")},
        {0, "\"filters\": [[\"Notes\", [[0, \"*.[tT][xX][tT]\"], [0, \"*.[mM][dD]\"]]], [\"All files\", [[0, \"*\"]]]]"},
        {0, "\"handle_token\": \"gulvex"},
        {0, "\"modal\": true"},
        {1, "\"method\": \"OpenFile\""},
        {1, "\"multiple\": true"},
        {1, "\"current_folder\": " + bytes(d.tree.root + "/")},
        {1, "\"filters\": [[\"*.txt\", [[0, \"*.[tT][xX][tT]\"]]], [\"All files\", [[0, \"*\"]]]]"},
        {2, "\"method\": \"OpenFile\""},
        {2, "\"directory\": true"},
        {2, "\"current_folder\": " + bytes(d.tree.at("dir/"))},
    };
    for (Expect const &e : expects) EXPECT_NE(lines[e.line].find(e.part), std::string::npos) << e.part << "\nin " << lines[e.line];
    // Options that do not belong to a call must be absent, not just false: a save sends neither
    // "multiple" nor "directory", and the folder dialog sends no filters.
    EXPECT_EQ(lines[0].find("\"multiple\""), std::string::npos);
    EXPECT_EQ(lines[0].find("\"directory\""), std::string::npos);
    EXPECT_EQ(lines[1].find("\"current_name\""), std::string::npos);
    EXPECT_EQ(lines[2].find("\"filters\""), std::string::npos);
}

// A save's default name that is not UTF-8 cannot be a D-Bus string: the
// call still goes to the portal, naming the existing file in bytes, or the
// folder alone.
TEST(PortalCalls, SaveDefaultNameOfOtherBytes) {
    PortalDesk d;
    // In UTF-8 the byte e9 opens a sequence of three bytes, so with "." or "w" after it the name
    // is invalid. Only the first of the two files is created, which is what separates current_file
    // from the folder alone.
    std::string const existing = d.tree.root + "/caf\xe9.txt", missing = d.tree.root + "/n\xe9w.txt";
    writeFile(existing, "x");
    auto out = testkit::runScenario(d.scenario(), [&] {
        writeFile(d.reply, "{\"code\": 1}");
        gulvex_saveFileDialog("T", existing.c_str(), 0, nullptr, nullptr);
        gulvex_saveFileDialog("T", missing.c_str(), 0, nullptr, nullptr);
        return std::string();
    });
    ASSERT_EQ(out.exitCode, 0) << out.describe();
    std::string const log = readFile(d.log);
    std::size_t const split = log.find('\n');
    ASSERT_NE(split, std::string::npos) << log;
    // The second part keeps its closing line feed, which does no harm since it is only searched
    // for substrings.
    std::string const first = log.substr(0, split), second = log.substr(split + 1);
    auto bytes = [](std::string const &text) {
        std::string r = "{\"bytes\": [";
        for (unsigned char c : text) r += std::to_string(c) + ", ";
        return r + "0]}";
    };
    for (std::string const *line : {&first, &second}) {
        EXPECT_NE(line->find("\"method\": \"SaveFile\""), std::string::npos) << *line;
        EXPECT_NE(line->find("\"current_folder\": " + bytes(d.tree.root + "/")), std::string::npos) << *line;
        EXPECT_EQ(line->find("\"current_name\""), std::string::npos) << *line;
    }
    // The file name travels as bytes, the odd one included: "caf\xe9" appears in the list as 99,
    // 97, 102, 233.
    EXPECT_NE(first.find("\"current_file\": " + bytes(existing)), std::string::npos) << first;
    EXPECT_EQ(second.find("\"current_file\""), std::string::npos) << second;
}

// Where the portal stands in the order, as a query tells it.
TEST(PortalOrder, Query) {
    // With zenity installed the portal comes after it, unless GULVEX_PORTAL_FIRST or SNAP is set.
    // Without a display the portal serves only inside a snap. At version 2 the save dialog still
    // goes to the portal but the folder dialog does not, which is why both are asked in every row.
    struct Case {
        char const *name;
        bool zenity;
        std::map<std::string, std::optional<std::string>> env;
        std::string version;
        std::string expected;  // save, folder
    } const cases[] = {
        {"alone", false, {}, "3", "portal portal"},
        {"after zenity", true, {}, "3", "zenity zenity"},
        {"first by setting", true, {{"GULVEX_PORTAL_FIRST", "1"}}, "3", "portal portal"},
        {"first in a snap", true, {{"SNAP", "/snap/x/1"}}, "3", "portal portal"},
        {"a snap needs no display", false, {{"SNAP", "/snap/x/1"}, {"DISPLAY", std::nullopt}}, "3", "portal portal"},
        {"outside no display", false, {{"DISPLAY", std::nullopt}}, "3", "no_solution no_solution"},
        {"folder needs 3", false, {}, "2", "portal no_solution"},
    };
    for (Case const &c : cases) {
        // Each row gets its own portal, because the version it reports is handed to it when it
        // starts.
        PortalDesk d({{"FAKE_PORTAL_VERSION", c.version}});
        // The first reply answers only a call with "--version"; the second, with no argument to
        // match, stands for every other call.
        if (c.zenity) d.s.add("zenity", {testkit::Reply{"3.44.0\n", 0, "", "--version", ""}, testkit::Reply{}});
        testkit::Scenario sc = d.scenario();
        for (auto const &[k, v] : c.env) sc.env[k] = v;
        auto out = testkit::runScenario(sc, [&] {
            gulvex_saveFileDialog("gulvex_query", nullptr, 0, nullptr, nullptr);
            // The first answer is copied into a string, since the folder query that follows writes
            // its own into the same gulvex_response.
            std::string r = gulvex_response;
            gulvex_selectFolderDialog("gulvex_query", nullptr);
            return r + " " + gulvex_response;
        });
        EXPECT_EQ(out.value, c.expected) << c.name << " " << out.describe();
    }
}

// A portal that refuses the call gives way to the next row: the dialog is
// shown by the program after it.
TEST(PortalOrder, RefusedCallGoesOn) {
    PortalDesk d;
    std::string const answer = d.s.file("answer");
    d.s.add("zenity", {testkit::Reply{"3.44.0\n", 0, "", "--version", ""}, filetest::answerFrom(answer)});
    writeFile(d.reply, "{\"fail\": true}");
    writeFile(answer, d.tree.at("a.txt") + "\n");
    testkit::Scenario sc = d.scenario();
    // Without this setting zenity would come first and serve the dialog, and the portal would not
    // be asked at all.
    sc.env["GULVEX_PORTAL_FIRST"] = "1";
    auto out = testkit::runScenario(sc, [&] { return res(gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 0)); });
    EXPECT_EQ(out.value, d.tree.at("a.txt")) << out.describe();
    // One zenity dialog together with the OpenFile line in the portal's log shows that both were
    // tried and that the refusal led to a single fallback dialog, not to a cancel.
    EXPECT_EQ(filetest::dialogCalls(d.s, "zenity").size(), 1u);
    EXPECT_NE(readFile(d.log).find("\"method\": \"OpenFile\""), std::string::npos);
}

// No portal service, or a frontend without a backend: not usable, the
// dialog goes on with the next row, and asking costs little.
TEST(PortalDetection, UnusableAndBounded) {
    struct Case {
        char const *name;
        bool portal;
        std::map<std::string, std::string> env;
        // The bound covers only the version question, which is timed before the query runs.
        long maxMs;
        char const *reason;
    } const cases[] = {
        {"no service", false, {}, 20, "no portal service on the session bus"},
        {"no backend", true, {{"FAKE_PORTAL_NO_BACKEND", "1"}}, 500, "the portal has no file chooser backend"},
    };
    for (Case const &c : cases) {
        PortalDesk d(c.env, c.portal);
        auto out = testkit::runScenario(d.scenario(), [&] {
            auto const start = std::chrono::steady_clock::now();
            // Version 0 stands for a portal that cannot be used. Calling this directly makes the
            // first question the timed one; the query after it must agree by answering
            // no_solution.
            std::uint32_t const version = gvx::portalFileChooserVersion();
            long const ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
            gulvex_openFileDialog("gulvex_query", nullptr, 0, nullptr, nullptr, 0);
            // When the bound is missed the measured time takes the place of "in time", so the
            // failed comparison tells how long it took.
            return std::to_string(version) + " " + gulvex_response + " " + gvx::portalUnusableReason() + " " +
                   (ms <= c.maxMs ? "in time" : std::to_string(ms) + " ms");
        });
        EXPECT_EQ(out.value, std::string("0 no_solution ") + c.reason + " in time") << c.name;
    }
}

// A portal that owns its name and never answers the version question, as
// a stalled activation does: the first dialog waits the real bound (3 s)
// once and is shown by the next row, and the answer is kept, so the second
// dialog neither asks nor waits again.
TEST(PortalDetection, SilentPortalBoundedOnceThenCached) {
    PortalDesk d(std::map<std::string, std::string>{{"FAKE_PORTAL_SILENT", "1"}});
    std::string const answer = d.s.file("answer");
    d.s.add("zenity", {testkit::Reply{"3.44.0\n", 0, "", "--version", ""}, filetest::answerFrom(answer)});
    writeFile(answer, d.tree.at("a.txt") + "\n");
    testkit::Scenario sc = d.scenario();
    // The portal has to stand before zenity here, or the dialog would be shown without the portal
    // being asked and there would be no wait to measure.
    sc.env["GULVEX_PORTAL_FIRST"] = "1";
    auto out = testkit::runScenario(sc, [&] {
        std::string r;
        // Both rounds run in the same process, because the kept answer lives there; a second
        // scenario would start by asking again.
        for (int round = 0; round < 2; ++round) {
            auto const start = std::chrono::steady_clock::now();
            std::string const got = res(gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 0));
            long const ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
            // The lower bound of the first round proves that the call really waited for the
            // portal, and the upper one leaves 1.5 s beyond the 3 s for starting zenity. At most
            // 500 ms in the second round rules out another wait.
            bool const inBound = round == 0 ? ms >= 2900 && ms <= 4500 : ms <= 500;
            r += got + (inBound ? " in bound\n" : " after " + std::to_string(ms) + " ms\n");
        }
        return r + gvx::portalUnusableReason();
    });
    std::string const a = d.tree.at("a.txt");
    EXPECT_EQ(out.value, a + " in bound\n" + a + " in bound\nthe portal did not answer within 3 s") << out.describe();
    EXPECT_EQ(filetest::dialogCalls(d.s, "zenity").size(), 2u);
    // The whole log is compared, so a second version question or an OpenFile call sent to the
    // silent portal would show up.
    EXPECT_EQ(readFile(d.log), "{\"method\": \"Get\", \"name\": \"version\"}\n");
}

// An end signal while the chooser is open closes the request; the caller's
// own handler still runs and the call answers a cancel, or the default
// action ends the process.
TEST(PortalCalls, EndSignalClosesTheRequest) {
    for (bool ownHandler : {true, false}) {
        PortalDesk d;
        // The portal never answers this request, so only the signal can end the call.
        writeFile(d.reply, "{\"never\": true}");
        testkit::Scenario sc = d.scenario();
        // Under the default action the process is meant to die from SIGTERM, so the scenario is
        // told to expect that end.
        if (!ownHandler) sc.expectedSignal = SIGTERM;
        auto out = testkit::runScenario(sc, [&] {
            // The handler is a lambda without captures, as std::signal requires, so the flag must
            // be static. volatile sig_atomic_t is the type that a handler may write and the
            // interrupted code may read afterwards.
            static volatile std::sig_atomic_t seen = 0;
            if (ownHandler) std::signal(SIGTERM, [](int) { seen = 1; });
            pid_t const self = ::getpid();
            // The delay lets the call get as far as waiting for the chooser. The thread is
            // detached because destroying a joinable std::thread ends the program through
            // std::terminate, which would hide the effect of the signal.
            std::thread([self] {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                ::kill(self, SIGTERM);
            }).detach();
            char const *got = gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 0);
            return res(got) + (seen ? " handled" : " not handled");
        });
        // Without an own handler the process is gone before it can return a value, so only the log
        // is checked in that round.
        if (ownHandler) {
            EXPECT_EQ(out.value, "(null) handled") << out.describe();
        }
        std::string log;
        // The portal is another process and may log the Close only after the scenario has ended,
        // so the log is read again up to 50 times, 20 ms apart, about a second in all.
        for (int i = 0; i < 50 && (log = readFile(d.log)).find("Close") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_NE(log.find("\"method\": \"Close\""), std::string::npos) << ownHandler << log;
    }
}

}  // namespace

// A started dialog the portal serves answers through its handle: a cancel
// closes the request of a chooser that never answers and the handle is
// ready promptly with a cancel (the Close waits only until the chooser can
// be up); a cancel before the call asks for no chooser; an answer of the
// portal comes back whole.
TEST(PortalCalls, HandlesAnswerAndCancel) {
    struct Case {
        char const *dialog;  // save, open, folder
        bool cancel;
        // The name of an entry in the tree, which is made into a code 0 reply with its URI.
        char const *reply;  // null: never answers
        std::string expected;
        bool beforeCall = false;  // cancelled as soon as it is started
    };
    // The desk comes before the table because the rows take their expected paths from its tree.
    PortalDesk d;
    Case const cases[] = {
        {"save", true, nullptr, "code " + std::to_string(GULVEX_CANCELLED) + " text (null) closed"},
        {"open", true, nullptr, "code " + std::to_string(GULVEX_CANCELLED) + " text (null) closed"},
        {"folder", true, nullptr, "code " + std::to_string(GULVEX_CANCELLED) + " text (null) closed"},
        {"open", false, "a.txt", "code " + std::to_string(GULVEX_OK) + " text " + d.tree.at("a.txt")},
        {"folder", false, "dir", "code " + std::to_string(GULVEX_OK) + " text " + d.tree.at("dir")},
        {"open", true, nullptr, "code " + std::to_string(GULVEX_CANCELLED) + " text (null) never called", true},
    };
    for (Case const &c : cases) {
        // One portal serves every row, so the log is emptied first; otherwise the Close of an
        // earlier row would count for a later one.
        writeFile(d.log, "");
        writeFile(d.reply, c.reply ? "{\"code\": 0, \"uris\": [" + d.uri(c.reply) + "]}" : "{\"never\": true}");
        testkit::Scenario sc = d.scenario();
        // The waits in the body can add up to 5 s for the call to appear in the log and 3 s in
        // poll, so this limit is reached only when something hangs.
        sc.timeoutSeconds = 20;
        auto out = testkit::runScenario(sc, [&] {
            std::string const dialog = c.dialog;
            // Taken before the dialog is started, for the lower limit of 0.3 s. The later time,
            // start, is taken just before the cancel and serves the upper limit of 800 ms.
            auto const started = std::chrono::steady_clock::now();
            gulvex_handle *const h = dialog == "save"   ? gulvex_startSaveFileDialog("T", nullptr, 0, nullptr, nullptr)
                                     : dialog == "open" ? gulvex_startOpenFileDialog("T", nullptr, 0, nullptr, nullptr, 0)
                                                        : gulvex_startSelectFolderDialog("T", nullptr);
            std::string r;
            // Cancelled with no wait in between, and the loop below is skipped, so the portal must
            // not see any call: the log stays empty and the row reads "never called".
            if (c.beforeCall) gulvex_handleCancel(h);
            // The chooser is open once the portal has the call.
            for (int i = 0; i < 250 && !c.beforeCall && readFile(d.log).find("\"method\"") == std::string::npos; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (c.cancel && !c.beforeCall) {
                auto const start = std::chrono::steady_clock::now();
                gulvex_handleCancel(h);
                // The handle's descriptor becomes readable when the result is there, so poll
                // measures how soon the cancel takes effect.
                pollfd one{gulvex_handleDescriptor(h), POLLIN, 0};
                if (::poll(&one, 1, 3000) != 1) return r + "not ready after the cancel";
                auto const ready = std::chrono::steady_clock::now();
                auto const ms = [](auto span) {
                    return std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
                };
                // A missed time limit is added to the result text, so it fails the one comparison
                // at the end together with its figure.
                if (ms(ready - start) > 800) r += "ready only after " + std::to_string(ms(ready - start)) + " ms; ";
                // Measured from before the call, which the close may follow no sooner than 0.3 s.
                if (ms(ready - started) < 300) r += "closed at once, before the chooser can be up; ";
            }
            char const *text = nullptr;
            // In the rows without a cancel nothing waits beforehand, so the take itself has to
            // last until the portal has answered. After a cancel the code is GULVEX_CANCELLED and
            // the text stays null.
            int const code = gulvex_handleTake(h, nullptr, &text, nullptr, nullptr);
            r += "code " + std::to_string(code) + " text " + res(text);
            // Freed only after the text has been copied into r.
            gulvex_handleFree(h);
            return r;
        });
        std::string const log = readFile(d.log);
        // The log decides the ending: a Close gives " closed", an empty log " never called", and a
        // call without a Close adds nothing, as the answered rows expect.
        std::string const closed = log.find("\"method\": \"Close\"") != std::string::npos ? " closed"
                                   : log.empty()                                               ? " never called"
                                                                                               : "";
        EXPECT_EQ(out.value + closed, c.expected) << c.dialog << " " << out.describe() << log;
    }
}

// The portal hands its names apart: the list entry point gives each one
// whole, a "|" in it included, where the joined answer says that it cannot
// carry such a name.
TEST(PortalCalls, ListCarriesEveryName) {
    PortalDesk d;
    // Both files must exist, because a name without a file behind it is left out of the answer, as
    // the last row shows.
    for (char const *name : {"x|y.txt", "line\nbreak.txt"}) writeFile(d.tree.at(name), "x");
    std::string const a = d.uri("a.txt"), bar = d.uri("x%7Cy.txt"), line = d.uri("line%0Abreak.txt");
    std::string const notCarried = std::to_string(GULVEX_NOT_CARRIED), ok = std::to_string(GULVEX_OK);
    // The joined form fails only where "|" may separate names: with multiple set even a lone
    // "x|y.txt" gives (null) and GULVEX_NOT_CARRIED, while with it unset the same name comes back
    // whole. A line feed in a name hurts neither form. A missing file is dropped and the rest
    // still counts as success.
    struct Case {
        std::string uris;
        bool multiple;
        std::string joined, list;  // each with its code
    } const cases[] = {
        {a + ", " + bar, true, "(null) " + notCarried, "[" + d.tree.at("a.txt") + "][" + d.tree.at("x|y.txt") + "] " + ok},
        {bar, true, "(null) " + notCarried, "[" + d.tree.at("x|y.txt") + "] " + ok},
        {bar, false, d.tree.at("x|y.txt") + " " + ok, "[" + d.tree.at("x|y.txt") + "] " + ok},
        {a + ", " + line, true, d.tree.at("a.txt") + "|" + d.tree.at("line\nbreak.txt") + " " + ok,
         "[" + d.tree.at("a.txt") + "][" + d.tree.at("line\nbreak.txt") + "] " + ok},
        {a + ", " + d.uri("missing.txt"), true, d.tree.at("a.txt") + " " + ok, "[" + d.tree.at("a.txt") + "] " + ok},
    };
    auto out = testkit::runScenario(d.scenario(), [&] {
        auto code = [] { return " " + std::to_string(gulvex_lastError(nullptr)); };
        std::string r;
        for (Case const &c : cases) {
            writeFile(d.reply, "{\"code\": 0, \"uris\": [" + c.uris + "]}");
            r += res(gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, c.multiple));
            // The code is read in a statement of its own, because the operands of one "+" may be
            // evaluated in either order and the error must be read after the call.
            r += code() + "\n";
            char *const list = gulvex_openFileDialogList("T", nullptr, 0, nullptr, nullptr, c.multiple);
            if (!list) r += "(null)";
            // The list is a run of names, each closed by a NUL, with an empty name at the end:
            // "a\0b\0\0" holds two. The step is the name's length plus one, and the test of list
            // covers a null result.
            for (char const *name = list; list && *name; name += std::strlen(name) + 1) r += std::string("[") + name + "]";
            // The caller owns the list and gives it back with free, which accepts null as well.
            std::free(list);
            r += code() + "\n";
        }
        return r;
    });
    std::string expected;
    for (Case const &c : cases) expected += c.joined + "\n" + c.list + "\n";
    EXPECT_EQ(out.value, expected) << out.describe();
}
