// What the library must not take from the environment it runs in: code from
// the caller's working directory.
#include "gulvex.h"
#include "standin_env.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using testkit::StandIns;

namespace {

// A working directory holding a module under every name the library's
// python and perl scripts import; each one, if ever loaded, appends its name
// to `log`.
void plantModules(std::string const &dir, std::string const &log) {
    for (char const *module : {"tkinter", "Tkinter", "tkFileDialog", "tkMessageBox", "tkSimpleDialog",
                               "tkColorChooser", "dbus", "os"}) {
        testkit::writeFile(dir + "/" + module + ".py",
                           std::string("open('") + log + "','a').write('" + module + " ')\n");
    }
    ::mkdir((dir + "/Net").c_str(), 0755);
    testkit::writeFile(dir + "/Net/DBus.pm", "open(my $f,'>>','" + log + "');print $f 'Net::DBus ';1;\n");
}

}  // namespace

// The probes (query mode) and every dialog that can run on python or perl,
// started from a planted working directory.  The display does not exist, so
// each real interpreter fails right after its imports.  PERL5LIB="." stands
// for a perl that searches the working directory (an old perl's "." or
// PERL_USE_UNSAFE_INC).
TEST(HostileWorkingDirectory, InterpretersLoadNothingFromIt) {
    std::string const python = standin_env::systemPython3();
    if (python.empty()) GTEST_SKIP() << "no python3 of the system";
    StandIns s;
    standin_env::linkReal(s, "python3", python);
    s.real("perl");
    std::string const cwd = standin_env::canaryDir(s);
    std::string const log = s.file("loaded");
    plantModules(cwd, log);

    testkit::Scenario sc = standin_env::desktop(s);
    sc.env["DISPLAY"] = ":97531";
    sc.env["PERL5LIB"] = ".";
    sc.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + s.file("no-bus");
    auto const o = testkit::runScenario(sc, [&] {
        if (::chdir(cwd.c_str()) != 0) return std::string("no chdir");
        gulvex_messageBox("gulvex_query", "", "ok", "info", 1);
        std::string const words = gulvex_response;
        gulvex_notifyPopup("gulvex_query", "", "info");
        gulvex_messageBox("T", "M", "yesno", "info", 1);
        gulvex_inputBox("T", "M", "D");
        gulvex_saveFileDialog("T", "f.txt", 0, nullptr, nullptr);
        gulvex_openFileDialog("T", "", 0, nullptr, nullptr, 1);
        gulvex_selectFolderDialog("T", "");
        unsigned char rgb[3] = {0, 0, 0};
        gulvex_colorChooser("T", "#102030", rgb, rgb);
        gulvex_notifyPopup("T", "M", "info");
        return words;
    });
    EXPECT_EQ(o.value, "python3-tkinter");
    EXPECT_EQ(testkit::readFile(log), "");
}
