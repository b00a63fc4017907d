// The shared library exports exactly its interface: every name the public
// header declares and the JNI entry points, and nothing else.
#include "gulvex.h"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// The names come from the dynamic symbol table, the one a program linking to the library sees;
// symbols the library only imports are left out by --defined-only. An empty set means that nm
// could not be started or printed no usable line, so a caller that needs the names has to check
// for it.
std::set<std::string> exportedNames() {
    std::set<std::string> names;
    // The single quotes let the path hold blanks; a path with a single quote in it would end the
    // quoting early.
    std::string const command = std::string("nm -D --defined-only '") + GULVEX_LIBRARY_FILE + "'";
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe) return names;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::string address, type, name;
        // A line such as "0000000000012340 T gulvex_probe" gives its third field. A line with
        // fewer than three fields fails the extraction and adds nothing.
        if (fields >> address >> type >> name) names.insert(name);
    }
    ::pclose(pipe);
    return names;
}

// Takes preprocessor lines and block comments out of the header and joins the rest into one text,
// so that a declaration may run over several lines. A header that cannot be opened gives an empty
// set, which the size check in ExactlyTheInterface catches.
std::set<std::string> declaredNames() {
    std::ifstream header(GULVEX_HEADER_FILE);
    std::string s;
    // Kept across lines, so that a block comment that starts on one line hides names until the
    // line that closes it.
    bool inComment = false;
    for (std::string line; std::getline(header, line);) {
        if (line.rfind("#", 0) == 0) continue;  // the preprocessor lines define GULVEX_API itself
        std::string code;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (inComment) {
                if (line.compare(i, 2, "*/") == 0) inComment = false, ++i;
            } else if (line.compare(i, 2, "/*") == 0) {
                inComment = true, ++i;
            } else {
                code += line[i];
            }
        }
        // The newline keeps the last word of one line from running into the first word of the
        // next.
        s += code + "\n";
    }
    std::set<std::string> names;
    // "GULVEX_API <type> name(" and "GULVEX_API extern <type> name[" / "name;"
    std::regex const declaration(R"(GULVEX_API[^;(]*?\b([A-Za-z_][A-Za-z0-9_]*)\s*(\(|\[|;))");
    // The pattern cannot cross a ";" or "(" before the name, so each match stays within one
    // declaration: "GULVEX_API int gulvex_probe(" gives gulvex_probe. From "GULVEX_API extern int
    // a, b;" only b would be taken, so the header has to declare one name at a time.
    for (auto it = std::sregex_iterator(s.begin(), s.end(), declaration); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

// Written out by hand and added to the names from the header; a new native method has to be listed
// here too, or it is reported as exported but not interface. In JNI names "_1" stands for an
// underscore of the Java name, so "ngulvex_1inputBox" is the method ngulvex_inputBox.
std::set<std::string> const kJniNames = {
    "Java_org_vartok_util_gulvex_Brendova_ngulvex_1getGlobalChar",
    "Java_org_vartok_util_gulvex_Brendova_ngulvex_1getGlobalInt",
    "Java_org_vartok_util_gulvex_Brendova_ngulvex_1setGlobalInt",
    "Java_org_vartok_util_gulvex_Brendova_gulvex_1beep",
    "Java_org_vartok_util_gulvex_Brendova_ngulvex_1notifyPopup",
    "Java_org_vartok_util_gulvex_Brendova_ngulvex_1messageBox",
    "Java_org_vartok_util_gulvex_Brendova_ngulvex_1inputBox",
    "Java_org_vartok_util_gulvex_Brendova_ngulvex_1saveFileDialog",
    "Java_org_vartok_util_gulvex_Brendova_ngulvex_1openFileDialog",
    "Java_org_vartok_util_gulvex_Brendova_ngulvex_1selectFolderDialog",
    "Java_org_vartok_util_gulvex_Brendova_ngulvex_1colorChooser",
    "Java_org_vartok_util_gulvex_Brendova_ngulvex_1openFileDialogList",
    "Java_org_vartok_util_gulvex_Brendova_nfreeList",
    "Java_org_vartok_util_gulvex_Brendova_ngulvex_1lastError",
    "Java_org_vartok_util_gulvex_AsyncDialogs_nstartMessageBox",
    "Java_org_vartok_util_gulvex_AsyncDialogs_nstartInputBox",
    "Java_org_vartok_util_gulvex_AsyncDialogs_nstartSaveFileDialog",
    "Java_org_vartok_util_gulvex_AsyncDialogs_nstartOpenFileDialog",
    "Java_org_vartok_util_gulvex_AsyncDialogs_nstartSelectFolderDialog",
    "Java_org_vartok_util_gulvex_AsyncDialogs_nstartColorChooser",
    "Java_org_vartok_util_gulvex_AsyncDialogs_ntake",
    "Java_org_vartok_util_gulvex_AsyncDialogs_nbutton",
    "Java_org_vartok_util_gulvex_AsyncDialogs_ntext",
    "Java_org_vartok_util_gulvex_AsyncDialogs_ncancel",
    "Java_org_vartok_util_gulvex_AsyncDialogs_nfree",
};

}  // namespace

TEST(Exports, ExactlyTheInterface) {
    std::set<std::string> expected = declaredNames();
    ASSERT_GT(expected.size(), 30u) << "the header could not be read";
    // A count alone does not show that the right words were taken for names, so a few known ones
    // are looked up as well.
    EXPECT_TRUE(expected.count("gulvex_messageBox") && expected.count("gulvex_version") &&
                expected.count("isDialogVersionBetter09b") && expected.count("gulvex_exactTexts"));
    // What the tool reads of the probes.
    EXPECT_TRUE(expected.count("gulvex_probe") && expected.count("gulvex_probeText") &&
                expected.count("gulvex_installed"));
    // Added only after the size check: these 25 names would otherwise nearly reach its limit of 30
    // by themselves.
    expected.insert(kJniNames.begin(), kJniNames.end());

    std::set<std::string> const exported = exportedNames();
    ASSERT_FALSE(exported.empty()) << "nm found nothing in " << GULVEX_LIBRARY_FILE;
    // The two loops together demand equal sets, and each name that is missing or too many gets a
    // message of its own.
    for (std::string const &name : expected) EXPECT_TRUE(exported.count(name)) << "not exported: " << name;
    for (std::string const &name : exported) EXPECT_TRUE(expected.count(name)) << "exported but not interface: " << name;
}

// The probes by name answer what the probe of that name answers, on a
// display and without one.
TEST(Exports, ProbesByName) {
    testkit::StandIns s;
    for (char const *program : {"gxmessage", "xmessage", "notify-send", "xterm", "bash", "whiptail"}) s.add(program);
    struct Case {
        char const *name;
        int onDisplay, withoutDisplay;
    } const cases[] = {
        {"displayAtHand", 1, 0},     {"graphicMode", 1, 0},       {"isTerminalRunning", 0, 0},
        {"consoleAtHand", 0, 0},     {"gxmessagePresent", 1, 0},  {"gmessagePresent", 0, 0},
        {"xmessagePresent", 1, 0},   {"gdialogPresent", 0, 0},    {"xdialogPresent", 0, 0},
        {"notifysendPresent", 1, 0}, {"dunstifyPresent", 0, 0},   {"osascriptPresent", 0, 0},
        {"whiptailPresent", 0, 0},   {"perlDbusPresent", 0, 0},   {"bogus", -1, -1},
        {"", -1, -1},                {"gulvex_verbose", -1, -1},
    };
    for (bool const display : {true, false}) {
        testkit::Scenario sc;
        // PATH is the same in both rounds, so gxmessagePresent going from 1 to 0 is due to DISPLAY
        // alone.
        sc.env = {{"PATH", s.path()}, {"DISPLAY", display ? std::optional<std::string>(":99") : std::nullopt},
                  {"SSH_TTY", std::nullopt}, {"XDG_SESSION_DESKTOP", std::nullopt}};
        // The body runs in a process of its own, so the answers travel back as one string.
        testkit::Outcome const o = testkit::runScenario(sc, [&] {
            std::string seen;
            for (Case const &c : cases) seen += std::string(c.name) + "=" + std::to_string(gulvex_probe(c.name)) + " ";
            seen += "null=" + std::to_string(gulvex_probe(nullptr)) + " ";
            for (char const *program : {"gxmessage", "gmessage", "whiptail", ""})
                seen += std::string("installed:") + program + "=" + std::to_string(gulvex_installed(program)) + " ";
            seen += "installed:null=" + std::to_string(gulvex_installed(nullptr)) + " ";
            // Five characters are enough to tell "xterm" from "(null"; whatever follows in the
            // command is not compared.
            for (char const *name : {"terminalCommand", "dialogCommand", "bogus"})
                seen += std::string(name) + "=" + testkit::orNull(gulvex_probeText(name)).substr(0, 5) + " ";
            return seen;
        });
        // Built in the same order and with the same blanks as the string in the scenario; a probe
        // added to one has to be added to the other.
        std::string expected;
        for (Case const &c : cases)
            expected += std::string(c.name) + "=" + std::to_string(display ? c.onDisplay : c.withoutDisplay) + " ";
        expected += "null=-1 installed:gxmessage=1 installed:gmessage=0 installed:whiptail=1 installed:=0 "
                    "installed:null=0 ";
        expected += std::string("terminalCommand=") + (display ? "xterm" : "(null") + " dialogCommand=(null bogus=(null ";
        EXPECT_EQ(o.value, expected) << (display ? "on a display" : "without a display");
    }
}

// The library needs nothing but the C and C++ runtimes (and, in a sanitizer
// build, the sanitizers' own): libdbus and every program are found at run
// time, so a machine without them loads it all the same.
TEST(Exports, NoLibraryBeyondTheRuntime) {
    FILE *dynamic = ::popen((std::string("readelf -d '") + GULVEX_LIBRARY_FILE + "'").c_str(), "r");
    ASSERT_TRUE(dynamic);
    // The bracket before the name and the ".so." after it make the whole name count: [libc.so.6]
    // passes, while [libcurl.so.4] or [libdbus-1.so.3] does not.
    std::regex const runtime(R"(\[(libstdc\+\+|libgcc_s|libc|libm|ld-linux[-a-z0-9_]*|libasan|libubsan)\.so\.[0-9]+\])");
    std::string others;
    int seen = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, dynamic)) {
        if (!std::strstr(line, "(NEEDED)")) continue;
        ++seen;
        if (!std::regex_search(line, runtime)) others += line;
    }
    ::pclose(dynamic);
    // If readelf printed nothing, the list of other libraries would be empty too and the test
    // would pass without having looked.
    EXPECT_GT(seen, 0);
    EXPECT_EQ(others, "");
}

#ifdef MORLANK_PROGRAM
// The morlank tool is a caller like any other: it loads the shared library
// and holds no code of its own copy, so what doctor reports of the probes
// comes through the exported interface, and a distribution's tool uses the
// library its package installs.
TEST(Exports, TheToolUsesTheSharedLibrary) {
    std::string const program = MORLANK_PROGRAM;
    std::string needed;
    FILE *dynamic = ::popen(("readelf -d '" + program + "'").c_str(), "r");
    ASSERT_TRUE(dynamic);
    char line[4096];
    while (std::fgets(line, sizeof line, dynamic))
        if (std::strstr(line, "(NEEDED)")) needed += line;
    ::pclose(dynamic);
    // The number is part of the name the loader looks for, so a library with a new major number
    // needs a change here.
    EXPECT_NE(needed.find("[libvartok_gulvex.so.3]"), std::string::npos) << needed;

    // Its data names (the settings) may be copies the dynamic linker
    // fills in; no function of the library is defined in it.
    std::set<std::string> const exported = exportedNames();
    // Without -D nm reads the full symbol table, local functions included. -C turns C++ names into
    // readable ones, which the "gvx::" test needs, and leaves C names as exportedNames gives them.
    FILE *symbols = ::popen(("nm -C --defined-only '" + program + "'").c_str(), "r");
    ASSERT_TRUE(symbols);
    std::size_t defined = 0;
    while (std::fgets(line, sizeof line, symbols)) {
        std::istringstream fields(line);
        std::string address, type, name;
        // A readable C++ name may hold blanks, as in "f(char const*, int)", so the rest of the
        // line is taken and not just the next word.
        if (!(fields >> address >> type) || !std::getline(fields >> std::ws, name)) continue;
        ++defined;
        // T and t are code, W and w weak symbols, such as inline functions; data types like B or D
        // pass.
        bool const function = type == "T" || type == "t" || type == "W" || type == "w";
        EXPECT_FALSE(function && (exported.count(name) || name.rfind("gvx::", 0) == 0)) << "in the tool: " << name;
    }
    ::pclose(symbols);
    // A stripped program has no symbols to list, and the loop would then find nothing wrong.
    EXPECT_GT(defined, 0u) << "nm found no symbol in " << program;
}
#endif
