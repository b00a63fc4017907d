// A GLib program keeps its main loop running while a dialog is open: a
// timer goes on ticking, and the answer comes through a source on the
// handle's descriptor, without a thread or a poll of the program's own.
#include "gulvex.h"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <glib-unix.h>
#include <glib.h>

#include <string>

using namespace testkit;

namespace {

struct Loop {
    GMainLoop *loop = nullptr;
    gulvex_handle *handle = nullptr;
    int ticks = 0;
    int ticksWhenAnswered = -1;
    std::string answer = "(none)";
};

gboolean tick(gpointer data) {
    ++static_cast<Loop *>(data)->ticks;
    return G_SOURCE_CONTINUE;
}

gboolean answered(gint, GIOCondition, gpointer data) {
    auto *const l = static_cast<Loop *>(data);
    char const *text = nullptr;
    int const code = gulvex_handleTake(l->handle, nullptr, &text, nullptr, nullptr);
    l->answer = "code " + std::to_string(code) + " " + orNull(text);
    l->ticksWhenAnswered = l->ticks;
    g_main_loop_quit(l->loop);
    return G_SOURCE_REMOVE;
}

gboolean giveUp(gpointer data) {
    g_main_loop_quit(static_cast<Loop *>(data)->loop);
    return G_SOURCE_REMOVE;
}

}  // namespace

TEST(GlibMainLoop, TicksWhileTheDialogIsOpenAndTakesTheAnswerFromASource) {
    StandIns s;
    // The user takes a second to type the answer.
    s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version", ""}, Reply{"Ada\n", 0, "", "", "/bin/sleep 1"}});
    Scenario sc;
    sc.env = {{"PATH", s.path()}, {"DISPLAY", ":99"}, {"SSH_TTY", std::nullopt}, {"XDG_SESSION_DESKTOP", std::nullopt}};
    Outcome const o = runScenario(sc, [] {
        Loop l;
        l.loop = g_main_loop_new(nullptr, FALSE);
        l.handle = gulvex_startInputBox("Login", "User name:", "");
        g_timeout_add(20, tick, &l);
        g_unix_fd_add(gulvex_handleDescriptor(l.handle), G_IO_IN, answered, &l);
        g_timeout_add(20000, giveUp, &l);
        g_main_loop_run(l.loop);
        gulvex_handleFree(l.handle);
        g_main_loop_unref(l.loop);
        // A second at 20 ms a tick: well over 10 ticks, unless the loop stood still.
        return l.answer + (l.ticksWhenAnswered >= 10 ? " ticking" : " stood still (" + std::to_string(l.ticksWhenAnswered) + " ticks)");
    });
    EXPECT_EQ(o.value, "code 0 Ada ticking") << o.describe();
}
