// Shared by the file dialog tests: a real temporary tree to answer with,
// and the environment of a graphic session whose programs are stand-ins.
#pragma once

#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace filetest {

// root/a.txt, root/b.txt, root/dir/c.txt, root/with space/d.txt.
// Tests run as root, so a file that cannot be read is a missing one.
class Tree {
public:
    Tree() {
        char const *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/filetree-XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        root = pattern;
        ::mkdir(at("dir").c_str(), 0755);
        ::mkdir(at("with space").c_str(), 0755);
        for (char const *f : {"a.txt", "b.txt", "dir/c.txt", "with space/d.txt"}) testkit::writeFile(at(f), "x");
    }
    ~Tree() {
        std::string const command = "rm -rf '" + root + "'";
        if (std::system(command.c_str()) != 0) {}
    }
    std::string at(std::string const &name) const { return root + "/" + name; }
    std::string root;
};

// A graphic session (DISPLAY set) whose PATH holds only the stand-ins, and
// whose session bus is none: the desktop's own file chooser portal never
// takes the place of the stand-ins' fallbacks.
inline testkit::Scenario graphic(testkit::StandIns const &s) {
    testkit::Scenario sc;
    sc.env = {{"PATH", s.path()},     {"DISPLAY", ":99"},   {"SSH_TTY", std::nullopt},
              {"GVX_TEST_SYSNAME", std::nullopt}, {"XDG_SESSION_DESKTOP", std::nullopt}, {"HOME", s.root()},
              {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + s.root() + "/no-bus"}};
    return sc;
}

// A stand-in reply that prints the content of `answerFile` (written by the
// scenario body before each call) and exits 0, so that one scenario can walk
// a table of answers.  The probes' questions (--version, --attach,
// --passivepopup, python's import test, osascript's version) get nothing.
inline testkit::Reply answerFrom(std::string const &answerFile, std::string const &toStream = "") {
    testkit::Reply r;
    r.script = "case \"$1\" in --version|--attach|--passivepopup) exit 0;; esac\n"
               "case \"$3\" in try:*) exit 0;; esac\n"
               "case \"$2\" in 'set osver'*) exit 0;; esac\n"
               "/bin/cat '" + answerFile + "' " + toStream + "; exit 0";
    return r;
}

// The calls that showed a dialog (the probes' questions left out).
inline std::vector<testkit::Call> dialogCalls(testkit::StandIns const &s, std::string const &program) {
    std::vector<testkit::Call> out;
    for (testkit::Call const &c : s.callsOf(program)) {
        if (c.args.empty()) continue;
        std::string const &first = c.args[0];
        if (first == "--version" || first == "--attach" || first == "--passivepopup") continue;
        if (c.args.size() > 2 && c.args[2].rfind("try:", 0) == 0) continue;
        if (c.args.size() > 1 && c.args[1].rfind("set osver", 0) == 0) continue;
        out.push_back(c);
    }
    return out;
}

inline std::string res(char const *text) { return testkit::orNull(text); }

}  // namespace filetest
