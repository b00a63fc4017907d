// morlank notify and morlank beep.
#include "tool.hpp"

#include "gulvex.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

namespace morlank {
namespace {

struct NotifyOptions {
    std::string icon = "info";
    EitherWay title{"title", "TITLE"}, text{"text", "MESSAGE"};
};

int run(CLI::App const &c, NotifyOptions const &o) {
    std::string const *title = pick(c, o.title);
    std::string const *text = pick(c, o.text);
    if (!title && !text) throw UsageError{"a notification needs a title or a text"};
    char const *m = orNull(text);
    checkTextsFit({title ? *title : "", m ? m : ""});
    auto const show = [&](char const *t) { return gulvex_notifyPopup(t, m, o.icon.c_str()); };
    if (std::optional<int> const status = settledByQuery("notify", title, [&] { show("gulvex_query"); }, false))
        return *status;
    // In a terminal the notification would be a message box waiting for
    // Enter, which stops the script: it is one line on standard error.
    if (inThisTerminal(gulvex_response)) {
        std::string const t = title ? *title : "";
        std::string line = t.empty() || !m ? t + (m ? m : "") : t + ": " + m;
        for (char &ch : line)
            if (ch == '\n' || ch == '\r') ch = ' ';
        std::fprintf(stderr, "%s\n", line.c_str());
        return kConfirmed;
    }
    return show(orNull(title)) ? kConfirmed : kCancelled;
}

}  // namespace

void addNotify(CLI::App &app, Runner &chosen) {
    auto o = std::make_shared<NotifyOptions>();
    CLI::App *c = app.add_subcommand("notify", "show a desktop notification");
    addChoice(*c, "--icon", o->icon, "the icon", {"info", "warning", "error"});
    add(*c, o->title, "the title");
    add(*c, o->text, "the message");
    c->footer("Prints nothing.  Without a notification program an \"ok\" message box stands in.\n"
              "Exit status: 0 shown, 1 not shown, 69 no dialog can be shown, 64 bad usage.");
    c->callback([&chosen, c, o] { chosen = [c, o] { return run(*c, *o); }; });
}

namespace {

// Puts a descriptor on an anonymous file while it lives, and back; what
// was written there can be taken first.
class Held {
public:
    explicit Held(int fd)
        : fd_(fd), saved_(::fcntl(fd, F_DUPFD_CLOEXEC, 3)), file_(::memfd_create("morlank", MFD_CLOEXEC)) {
        std::fflush(nullptr);
        if (saved_ >= 0 && file_ >= 0) ::dup2(file_, fd_);
    }
    ~Held() {
        putBack();
        if (file_ >= 0) ::close(file_);
        if (saved_ >= 0) ::close(saved_);
    }
    Held(Held const &) = delete;
    Held &operator=(Held const &) = delete;

    // Puts the descriptor back and hands over what was written meanwhile.
    std::string take() {
        putBack();
        std::string text;
        char chunk[4096];
        for (off_t at = 0;;) {
            ssize_t const n = file_ >= 0 ? ::pread(file_, chunk, sizeof chunk, at) : 0;
            if (n <= 0) break;
            text.append(chunk, static_cast<std::size_t>(n));
            at += n;
        }
        return text;
    }
    // The descriptor as it was before.
    int original() const { return saved_ >= 0 ? saved_ : fd_; }

private:
    void putBack() {
        std::fflush(nullptr);
        if (saved_ >= 0 && file_ >= 0) ::dup2(saved_, fd_);
    }
    int fd_, saved_, file_;
};

void writeAll(int fd, std::string const &text) {
    for (std::size_t done = 0; done < text.size();) {
        ssize_t const n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// True when an error output holds a line that is no warning: sox prints
// "play WARN alsa: ..." and plays, but "play FAIL ..." and the ALSA and
// PulseAudio errors before it mean that nothing was heard.
bool tellsOfFailure(std::string const &errors) {
    std::size_t start = 0;
    while (start < errors.size()) {
        std::size_t end = errors.find('\n', start);
        if (end == std::string::npos) end = errors.size();
        std::string const line = errors.substr(start, end - start);
        start = end + 1;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        bool warning = false;
        for (char const *word : {"WARN", "Warn", "warn"}) warning |= line.find(word) != std::string::npos;
        if (!warning) return true;
    }
    return false;
}

// The library's record says why a beep was not heard: no sound program
// and no terminal for its bell, or a player that failed.  The player's
// error output is held back, so that the script sees one line of the
// tool's own instead of the player's noise (--verbose shows it, with the
// command that ran); a line of it that is no warning is a failure too,
// wherever it stands.
int beep() {
    int const verbose = gulvex_verbose;
    std::string trace, errors;
    {
        Held out(1), err(2);
        gulvex_verbose = 1;
        gulvex_beep();
        gulvex_verbose = verbose;
        errors = err.take();
        trace = out.take();
        if (verbose) {
            writeAll(out.original(), trace);
            writeAll(err.original(), errors);
        }
    }
    int const code = gulvex_lastError(nullptr);
    if (code == GULVEX_NO_BACKEND) {
        std::fprintf(stderr, "morlank beep: no sound program, and no terminal for its bell (see morlank doctor)\n");
        return kNoDialog;
    }
    if (code != GULVEX_PROGRAM_FAILED && !tellsOfFailure(errors)) return kConfirmed;
    std::fprintf(stderr, "morlank beep: the sound program failed (morlank --verbose beep shows its output)\n");
    return kCancelled;
}

}  // namespace

void addBeep(CLI::App &app, Runner &chosen) {
    CLI::App *c = app.add_subcommand("beep", "sound one short beep");
    c->footer("Prints nothing.  Without a sound program the terminal's bell rings.\n"
              "Exit status: 0 sounded, 1 the sound program failed, 69 no sound program and no terminal,\n"
              "64 bad usage.");
    c->callback([&chosen] { chosen = beep; });
}

}  // namespace morlank
