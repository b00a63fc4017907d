// Helpers shared by the colour, notification and beep suites: the
// environment of a scenario on stand-ins, finding a stand-in's call, and the
// real interpreters with recording fake modules.
#pragma once

#include "support/hostile.hpp"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace standin_env {

// A desktop with only the stand-ins installed: no remote shell, no KDE, no
// macOS unless a test asks for it, no modules of the machine's interpreters.
inline testkit::Scenario desktop(testkit::StandIns const &s) {
    testkit::Scenario sc;
    sc.env = {{"PATH", s.path()},     {"DISPLAY", ":99"},        {"SSH_TTY", std::nullopt},
              {"XDG_SESSION_DESKTOP", std::nullopt}, {"GVX_TEST_SYSNAME", std::nullopt},
              {"PYTHONPATH", std::nullopt},          {"PERL5LIB", std::nullopt}};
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

// Splits a file of NUL-terminated records.
inline std::vector<std::string> records(std::string const &path) {
    std::string const all = testkit::readFile(path);
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = all.find('\0', start)) != std::string::npos; start = end + 1)
        out.push_back(all.substr(start, end - start));
    return out;
}

// Fake python modules (tkinter with colorchooser, dbus) that write every
// text they are given, as NUL-terminated records of the original bytes, to
// RECORD_FILE; askcolor answers what COLOR_ANSWER holds.
inline std::string writeFakePythonModules(testkit::StandIns const &s) {
    std::string const dir = s.file("pylib");
    ::mkdir(dir.c_str(), 0755);
    ::mkdir((dir + "/tkinter").c_str(), 0755);
    std::string const record =
        "import os\n"
        "def record(*texts):\n"
        "    with open(os.environ['RECORD_FILE'], 'ab') as f:\n"
        "        for t in texts:\n"
        "            f.write(str(t).encode('utf-8', 'surrogateescape') + b'\\0')\n";
    testkit::writeFile(dir + "/fakerecord.py", record);
    testkit::writeFile(dir + "/tkinter/__init__.py",
                       "class Tk:\n"
                       "    def withdraw(self):\n"
                       "        pass\n");
    testkit::writeFile(dir + "/tkinter/colorchooser.py",
                       "import os, fakerecord\n"
                       "def askcolor(color=None, title=None, **kw):\n"
                       "    fakerecord.record('askcolor', color, title)\n"
                       "    a = os.environ.get('COLOR_ANSWER')\n"
                       "    return (None, a) if a else (None, None)\n");
    testkit::writeFile(dir + "/dbus.py",
                       "import fakerecord\n"
                       "class SessionBus:\n"
                       "    def get_object(self, name, path):\n"
                       "        return (name, path)\n"
                       "class Interface:\n"
                       "    def __init__(self, obj, name):\n"
                       "        pass\n"
                       "    def Notify(self, app, rid, icon, summary, body, actions, hints, timeout):\n"
                       "        fakerecord.record('Notify', icon, summary, body)\n");
    return dir;
}

// A fake Net::DBus whose Notify writes its icon, summary and body as
// NUL-terminated records to RECORD_FILE.
inline std::string writeFakePerlModules(testkit::StandIns const &s) {
    std::string const dir = s.file("perllib");
    ::mkdir(dir.c_str(), 0755);
    ::mkdir((dir + "/Net").c_str(), 0755);
    testkit::writeFile(dir + "/Net/DBus.pm",
                       "package Net::DBus;\n"
                       "sub session { return bless {}, 'Net::DBus'; }\n"
                       "sub get_service { return bless {}, 'Net::DBus::FakeService'; }\n"
                       "package Net::DBus::FakeService;\n"
                       "sub get_object { return bless {}, 'Net::DBus::FakeObject'; }\n"
                       "package Net::DBus::FakeObject;\n"
                       "sub Notify {\n"
                       "    my ($self, $app, $id, $icon, $summary, $body) = @_;\n"
                       "    open(my $f, '>>:raw', $ENV{RECORD_FILE}) or die;\n"
                       "    print $f join('', map { \"$_\\0\" } ('Notify', $icon, $summary, $body));\n"
                       "    close($f);\n"
                       "    return 1;\n"
                       "}\n"
                       "1;\n");
    return dir;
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
