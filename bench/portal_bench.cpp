// The file chooser portal's cost: a whole OpenFile round trip through the
// library against the same round trip written straight on libdbus, with
// the stand-in portal on a private bus answering at once; and what asking
// for the portal costs a process where there is none.
#include "gulvex.h"
#include "harness.hpp"
#include "raw_dbus.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef FAKE_PORTAL_SCRIPT
#error "FAKE_PORTAL_SCRIPT must name the stand-in portal"
#endif

namespace {

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Takes a copy, so sorting leaves the caller's order alone. An even count yields the upper of the
// two middle values: {1, 2, 3, 4} picks index 2, that is 3. An empty list gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The temporary stream is closed at the end of the statement, so the file is complete before a
// process started afterwards reads it.
void write(std::string const &path, std::string const &text) { std::ofstream(path) << text; }

// Starts argv and returns its pid; its first line of output in `line`.
pid_t startAnnouncing(std::vector<std::string> const &argv, std::string &line) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    pid_t const pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        // dbus-daemon's warning that it may not raise its descriptor limit.
        if (int const null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, 2);
        ::close(fds[0]);
        ::close(fds[1]);
        // The pointers refer to the strings of argv, which outlive this vector. execv wants a null
        // pointer at the end and does not search PATH, so argv[0] must be a full path.
        std::vector<char *> args;
        for (std::string const &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // Reads one byte at a time up to the newline, which is dropped. This blocks until the child
    // announces itself; if it exits first, for instance with 127 after a failed execv, the end of
    // the pipe stops the loop and the line stays empty.
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(fds[0]);
    return pid;
}

// The time a fresh process takes to learn whether the portal is usable.
std::vector<double> detectionInChildren(int rounds) {
    // main makes no library call before this, so each forked child starts without a result
    // remembered from an earlier probe. A round that fails or finds a portal adds no time, which
    // main notices by comparing the count with the rounds.
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        int fds[2];
        if (::pipe(fds) != 0) break;
        pid_t const pid = ::fork();
        if (pid == 0) {
            double const start = nowMs();
            int const version = gulvex_probe("portalFileChooserVersion");
            double const took = nowMs() - start;
            double const sent[2] = {took, static_cast<double>(version)};
            if (::write(fds[1], sent, sizeof sent) < 0) {}
            ::_exit(0);
        }
        ::close(fds[1]);
        double got[2] = {-1, -1};
        // A child that died early yields a short read and is left out. Only version 0, no portal,
        // counts, because finding a portal would be a different measurement.
        if (::read(fds[0], got, sizeof got) == sizeof got && got[1] == 0) times.push_back(got[0]);
        ::close(fds[0]);
        ::waitpid(pid, nullptr, 0);
    }
    return times;
}

// Opens its own connection on each call, so connecting and registering on the bus are part of the
// time measured for the raw side.
bool rawRoundTrip(std::string const &expectedUri) {
    rawdbus::Connection conn;
    if (!conn.open()) return false;
    std::mt19937_64 random{std::random_device{}()};
    std::string const token = "raw" + std::to_string(random() % 1000000000);
    std::string name;
    // The request path uses the unique name without its colon and with dots as underscores: :1.42
    // becomes 1_42, and token raw123 then gives a path ending in request/1_42/raw123.
    for (char c : conn.uniqueName()) {
        if (c != ':') name += c == '.' ? '_' : c;
    }
    std::string const path = "/org/freedesktop/portal/desktop/request/" + name + "/" + token;
    // The match goes in before the call: a portal that answers at once may send Response right
    // behind the method reply, and a match added later could miss it.
    if (!rawdbus::addMatch(conn, "type='signal',interface='org.freedesktop.portal.Request',member='Response',path='" +
                                     path + "'"))
        return false;
    std::optional<std::string> const handle = rawdbus::callForHandle(
        conn, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.FileChooser",
        "OpenFile", "", "Bench", {rawdbus::Option::ofText("handle_token", token)}, 3000);
    if (!handle) return false;
    // waitResponse returns after one wait even when some other message woke it, so it is asked
    // again: at most 100 waits of up to 100 ms, about 10 s.
    for (int i = 0; i < 100; ++i) {
        bool ended = false;
        std::optional<rawdbus::Response> r = rawdbus::waitResponse(conn, {*handle}, 100, ended);
        if (r) return r->code == 0 && r->uris.size() == 1 && r->uris[0] == expectedUri;
        if (ended) return false;
    }
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    int rounds = 40;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--quick" || std::string(argv[i]) == "--smoke") rounds = 8;
    // With SIGPIPE ignored, writing to a pipe or socket whose other end is gone returns an error
    // instead of ending the benchmark.
    std::signal(SIGPIPE, SIG_IGN);
    char pattern[] = "/tmp/portal-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    std::string const root = pattern;
    ::mkdir((root + "/empty").c_str(), 0755);
    write(root + "/chosen.txt", "x");
    write(root + "/bus.conf",
          "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
          "<busconfig><type>session</type><listen>unix:path=" + root + "/bus</listen><auth>EXTERNAL</auth>\n"
          "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>\n"
          "<allow own=\"*\"/></policy></busconfig>\n");
    std::string address;
    // With --nofork the pid is the daemon itself, so the end of main can signal it and wait for
    // it.
    pid_t const daemon =
        startAnnouncing({"/usr/bin/dbus-daemon", "--nofork", "--print-address=1", "--config-file=" + root + "/bus.conf"}, address);
    int faults = 0;
    std::printf("portal benchmark (%d rounds, medians)\n", rounds);

    // No service at all: no bus, then a bus without a portal.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("XDG_RUNTIME_DIR");
    std::vector<double> const noBus = detectionInChildren(rounds);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    std::vector<double> const noService = detectionInChildren(rounds);
    std::printf("  detection, no session bus            %8.3f ms  (target <= 20 ms)\n", median(noBus));
    std::printf("  detection, bus without a portal      %8.3f ms  (target <= 20 ms)\n", median(noService));
    if (noBus.size() != static_cast<std::size_t>(rounds) || noService.size() != static_cast<std::size_t>(rounds)) {
        std::printf("  FAULT: a detection found a portal or did not report\n");
        ++faults;
    }

    std::string const uri = "file://" + root + "/chosen.txt";
    write(root + "/reply", "{\"code\": 0, \"uris\": [\"" + uri + "\"]}");
    ::setenv("FAKE_PORTAL_REPLY", (root + "/reply").c_str(), 1);
    ::setenv("FAKE_PORTAL_LOG", "/dev/null", 1);
    std::string ready;
    pid_t const portal = startAnnouncing({"/usr/bin/python3", FAKE_PORTAL_SCRIPT}, ready);
    if (ready != "ready") {
        std::printf("  FAULT: the stand-in portal did not start\n");
        ++faults;
    } else {
        // The library's call with no program on PATH and a display: the
        // portal row, after the programs that are not there.
        ::setenv("PATH", (root + "/empty").c_str(), 1);
        ::setenv("DISPLAY", bench::answeringDisplay().c_str(), 1);
        std::vector<double> library, raw;
        double const first = nowMs();
        // Timed apart from the loop, so that work done only on the first call does not enter the
        // medians.
        char const *answer = gulvex_openFileDialog("Bench", nullptr, 0, nullptr, nullptr, 0);
        double const cold = nowMs() - first;
        if (!answer || root + "/chosen.txt" != answer) {
            std::printf("  FAULT: the library's call answered %s\n", answer ? answer : "NULL");
            ++faults;
        }
        // Both sides run back to back within a round, so a change in the machine's load tends to
        // touch both lists.
        for (int i = 0; i < rounds; ++i) {
            double const a = nowMs();
            char const *got = gulvex_openFileDialog("Bench", nullptr, 0, nullptr, nullptr, 0);
            double const b = nowMs();
            bool const rawOk = rawRoundTrip(uri);
            double const c = nowMs();
            if (!got || !rawOk) ++faults;
            library.push_back(b - a);
            raw.push_back(c - b);
        }
        std::printf("  first call (with detection)          %8.3f ms\n", cold);
        std::printf("  OpenFile round trip, library         %8.3f ms\n", median(library));
        std::printf("  OpenFile round trip, raw libdbus     %8.3f ms\n", median(raw));
        std::printf("  library / raw                        %8.2f\n", median(library) / std::max(median(raw), 1e-9));
        ::kill(portal, SIGTERM);
        ::waitpid(portal, nullptr, 0);
    }
    ::kill(daemon, SIGTERM);
    ::waitpid(daemon, nullptr, 0);
    // rm is named by its full path because PATH may by now point to the empty directory.
    std::string const cleanup = "/bin/rm -rf '" + root + "'";
    if (std::system(cleanup.c_str()) != 0) {}
    if (faults) std::printf("%d FAULT(S) in the measurement\n", faults);
    return faults ? 1 : 0;
}
