/*
 * Drives real dialogs from a test and measures what they draw. On an X display, a call is started,
 * its window awaited, focused, photographed and answered, and the report collected; on a terminal,
 * the same call runs inside tmux and leaves its report in a file. The screen helpers all go
 * through one ImageMagick crop, from which brightness or a pixel digest is read, and settling is
 * judged by comparing digests over time.
 */
#include "dialogs.hpp"

#include <cstdlib>

namespace e2e {

CallOptions optionsFor(RealBackend const &backend, Programs const &programs) {
    CallOptions options{backend.env, {}, true};
    // Set after the backend's environment is copied, so this PATH replaces one given there.
    options.env["PATH"] = programs.path();
    return options;
}

CallOptions cursesOptions(Programs const &programs) {
    return {{{"PATH", programs.path()}, {"ESCDELAY", "50"}}, {{"gulvex_allowCursesDialogs", 1}}, true};
}

ShownDialog showAndAnswer(Session &session, XDriver &x, CallArgs const &args, CallOptions const &options,
                          std::string const &window, std::function<void(std::string const &)> const &answer) {
    ShownDialog out;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        Call call(session, args, options);
        // The predicate ends the wait early once the call has exited, so a failed start does not
        // cost the full 30 seconds.
        std::optional<std::string> id = x.waitWindow(window, Millis(30000), [&] { return !call.running(); });
        if (!id) {
            out.report = call.finish(Millis(1000));
            // Only a call that has exited is retried; one still running without a window has no
            // exit code and fails on the first attempt.
            if (attempt == 1 && out.report.exitCode) {
                std::cerr << "start failure, trying once more: " << out.report.describe() << "\n";
                continue;
            }
            ADD_FAILURE() << "start failure: no window \"" << window << "\" came up\n" << out.report.describe();
            return out;
        }
        out.shown = true;
        x.focus(*id);
        out.screenshot = session.screenshot();
        answer(*id);
        out.report = call.finish(Millis(20000));
        if (!out.report.exitCode)
            ADD_FAILURE() << "the call did not end after the answer\n"
                          << out.report.describe() << session.screenshot("-stuck");
        else if (*out.report.exitCode != 0) ADD_FAILURE() << "the call failed\n" << out.report.describe();
        return out;
    }
    return out;
}

RunResult importArea(Rect const &r, std::vector<std::string> const &rest) {
    // The crop is WIDTHxHEIGHT+X+Y: a 300 by 200 area at 10,20 gives 300x200+10+20.
    std::vector<std::string> argv = {systemProgram("import"), "-window", "root", "-crop",
                                     std::to_string(r.width) + "x" + std::to_string(r.height) + "+" +
                                         std::to_string(r.x) + "+" + std::to_string(r.y)};
    argv.insert(argv.end(), rest.begin(), rest.end());
    return run(argv, Millis(10000));
}

bool drawn(Rect const &r) {
    RunResult const out = importArea(r, {"-colorspace", "gray", "-format", "%[fx:mean]", "info:"});
    // The mean runs from 0 (black) to 1 (white); a failed capture counts as not drawn.
    return out.exitCode == 0 && !out.out.empty() && std::strtod(out.out.c_str(), nullptr) > 0.5;
}

std::string areaDigest(Rect const &r) {
    RunResult const out = importArea(r, {"-format", "%#", "info:"});
    return out.exitCode == 0 ? out.out : "";
}

bool waitSettled(Rect const &r, Millis still, Millis timeout) {
    std::string last = areaDigest(r);
    auto stillSince = Clock::now();
    return waitUntil(
        [&] {
            std::string const now = areaDigest(r);
            // An empty digest restarts the clock too, so failed captures never pass for a still
            // picture. With `still` at 1000 ms and a change seen at 600 ms, success comes no
            // earlier than 1600 ms.
            if (now.empty() || now != last) {
                last = now;
                stillSince = Clock::now();
            }
            return Clock::now() - stillSince >= still;
        },
        timeout, Millis(200));
}

}  // namespace e2e

namespace e2e {

TerminalRun runOnTmux(Session &session, CallArgs const &args, CallOptions const &options,
                      std::function<void(Tmux &)> const &drive) {
    // Numbers the report files, so that a second run in one session does not take the first run's
    // report for its own.
    static int counter = 0;
    std::string const reportFile = session.file("tmux-call" + std::to_string(++counter) + ".report");
    Tmux tmux(session);
    tmux.start(callCommand(args, options, reportFile), options.env);
    drive(tmux);
    TerminalRun out;
    // e2e_call renames its finished report into place, so once the file exists it is complete.
    bool const ended = waitUntil([&] { return testkit::fileExists(reportFile); }, Millis(15000));
    out.screen = tmux.screen();
    if (ended) out.report = readReport(reportFile);
    else ADD_FAILURE() << "the call did not end; its screen:\n" << out.screen;
    return out;
}

}  // namespace e2e
