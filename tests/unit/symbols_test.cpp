// The shared library exports exactly its interface: every name the public
// header declares and the JNI entry points, and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::set<std::string> exportedNames() {
    std::set<std::string> names;
    std::string const command = std::string("nm -D --defined-only '") + GULVEX_LIBRARY_FILE + "'";
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe) return names;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name) names.insert(name);
    }
    ::pclose(pipe);
    return names;
}

std::set<std::string> declaredNames() {
    std::ifstream header(GULVEX_HEADER_FILE);
    std::string s;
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
        s += code + "\n";
    }
    std::set<std::string> names;
    // "GULVEX_API <type> name(" and "GULVEX_API extern <type> name[" / "name;"
    std::regex const declaration(R"(GULVEX_API[^;(]*?\b([A-Za-z_][A-Za-z0-9_]*)\s*(\(|\[|;))");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), declaration); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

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
};

}  // namespace

TEST(Exports, ExactlyTheInterface) {
    std::set<std::string> expected = declaredNames();
    ASSERT_GT(expected.size(), 30u) << "the header could not be read";
    EXPECT_TRUE(expected.count("gulvex_messageBox") && expected.count("gulvex_version") &&
                expected.count("isDialogVersionBetter09b"));
    expected.insert(kJniNames.begin(), kJniNames.end());

    std::set<std::string> const exported = exportedNames();
    ASSERT_FALSE(exported.empty()) << "nm found nothing in " << GULVEX_LIBRARY_FILE;
    for (std::string const &name : expected) EXPECT_TRUE(exported.count(name)) << "not exported: " << name;
    for (std::string const &name : exported) EXPECT_TRUE(expected.count(name)) << "exported but not interface: " << name;
}
