// Helpers shared by the colour, notification and beep suites: the
// environment of a scenario on stand-ins, finding a stand-in's call, and the
// real interpreters with recording fake modules.
#pragma once

#include "support/fakes.hpp"
#include "support/hostile.hpp"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace standin_env {

// A desktop with only the stand-ins installed: no remote shell, no KDE, no
// macOS unless a test asks for it, no modules of the machine's interpreters,
// no session bus (an empty address: none) and no sandbox.
inline testkit::Scenario desktop(testkit::StandIns const &s) {
    testkit::Scenario sc;
    sc.env = {{"PATH", s.path()},     {"DISPLAY", ":99"},        {"SSH_TTY", std::nullopt},
              {"XDG_SESSION_DESKTOP", std::nullopt}, {"GVX_TEST_SYSNAME", std::nullopt},
              {"PYTHONPATH", std::nullopt},          {"PERL5LIB", std::nullopt},
              {"DBUS_SESSION_BUS_ADDRESS", ""},      {"SNAP", std::nullopt}};
    return sc;
}

// The last call of `program` one of whose arguments is `marker` (or holds it
// when `contains`); empty args when there is none.
inline testkit::Call lastCallWith(testkit::StandIns const &s, std::string const &program, std::string const &marker,
                                  bool contains = false) {
    testkit::Call found;
    for (testkit::Call const &c : s.callsOf(program))
        for (std::string const &a : c.args)
            if (contains ? a.find(marker) != std::string::npos : a == marker) found = c;
    return found;
}

// The same for a call that a program left running in the background may
// still be writing when the dialog call has returned: waits, up to a few
// seconds, until such a call's record is whole.
inline testkit::Call awaitCallWith(testkit::StandIns const &s, std::string const &program, std::string const &marker,
                                   bool contains = false) {
    for (int tries = 0; tries < 100; ++tries) {
        testkit::Call const found = lastCallWith(s, program, marker, contains);
        if (!found.args.empty() && found.complete) return found;
        ::usleep(50 * 1000);
    }
    return lastCallWith(s, program, marker, contains);
}

// The argument right after `option`, or "(none)".
inline std::string argAfter(testkit::Call const &c, std::string const &option) {
    for (std::size_t i = 0; i + 1 < c.args.size(); ++i)
        if (c.args[i] == option) return c.args[i + 1];
    return "(none)";
}

// The rest of the argument that starts with `prefix`, or "(none)".
inline std::string argWithPrefix(testkit::Call const &c, std::string const &prefix) {
    for (std::string const &a : c.args)
        if (a.compare(0, prefix.size(), prefix) == 0) return a.substr(prefix.size());
    return "(none)";
}

// A python 3 of the system that is a real interpreter (not a version-manager
// shim, which needs a full PATH), or "".
inline std::string systemPython3() {
    for (char const *p : {"/usr/bin/python3", "/usr/local/bin/python3"})
        if (::access(p, X_OK) == 0) return p;
    return "";
}

// Links a real program into the stand-ins' directory under `name`.
inline void linkReal(testkit::StandIns const &s, std::string const &name, std::string const &target) {
    std::string const link = s.root() + "/bin/" + name;
    ::unlink(link.c_str());
    if (::symlink(target.c_str(), link.c_str()) != 0) {}
}

// What the kit's recording fakes (tests/support/faketk, fakeperl; log in
// FAKE_TK_LOG) were called with: per call its function's name, then the
// values of `keys` in that order ("None" for one not given).
inline std::vector<std::string> recordedTexts(std::string const &log, std::vector<std::string> const &keys) {
    std::vector<std::string> out;
    for (testkit::FakeRecord r : testkit::fakeRecords(log)) {
        out.push_back(r["_call"]);
        for (std::string const &k : keys) out.push_back(r.count(k) ? r[k] : "None");
    }
    return out;
}

// The kit's hostile texts with the canary path filled in.
inline std::vector<std::string> hostileTexts(std::string const &canary) {
    std::vector<std::string> out;
    for (std::string h : testkit::hostileTexts()) {
        for (std::size_t at; (at = h.find("@C@")) != std::string::npos;) h.replace(at, 3, canary);
        out.push_back(h);
    }
    return out;
}

// A directory for a scenario to work in, where the canary would appear; a
// text that broke out of its quotes would leave a file there.
inline std::string canaryDir(testkit::StandIns const &s) {
    std::string const dir = s.file("cwd");
    ::mkdir(dir.c_str(), 0755);
    return dir;
}

}  // namespace standin_env
