// Fuzzes the dialogs' command builders against a real shell parse.  The
// input picks a builder (first byte, low bits) and gives it up to three texts
// (the rest, split at the byte 0x01).  The built command line runs in sh
// with every program it names replaced by a recorder on PATH; then:
//  - no canary was created (payloads aim at it as "@C@");
//  - the recorded arguments hold each caller text exactly, in the form the
//    program is meant to read it (a python or AppleScript literal is read
//    back the way that language reads it).
// The texts pass the quote guard as a dialog applies it, with
// gulvex_exactTexts on or off (the first byte's high bit): with it on they
// reach the builders as written, and the escaping alone must keep them
// whole; with it off a refused text becomes its fixed replacement.
#include "core/call.hpp"
#include "core/quoting.hpp"
#include "backends/applescript.hpp"
#include "backends/curses.hpp"
#include "backends/kdialog.hpp"
#include "backends/long_text.hpp"
#include "backends/notifiers.hpp"
#include "backends/tkinter.hpp"
#include "backends/xmessage.hpp"
#include "backends/zenity.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Args = std::vector<std::string>;

std::string const &scratch() {
    static std::string const dir = [] {
        char pattern[] = "/tmp/builder-fuzz-XXXXXX";
        std::string d = mkdtemp(pattern);
        mkdir((d + "/bin").c_str(), 0755);
        for (char const *p : {"zenity", "matedialog", "qarma", "yad", "kdialog", "Xdialog", "gdialog", "dialog",
                              "whiptail", "gxmessage", "xmessage", "notify-send", "osascript", "python3", "python2",
                              "perl"}) {
            std::string const path = d + "/bin/" + p;
            std::ofstream(path) << "#!/bin/sh\n{ printf '%s\\0' \"$0\"; for a; do printf '%s\\0' \"$a\"; done; "
                                   "printf '\\1\\0'; } >> '" << d << "/log'\n";
            chmod(path.c_str(), 0755);
        }
        mkdir((d + "/cwd").c_str(), 0755);
        return d;
    }();
    return dir;
}

std::string readAll(std::string const &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(std::string const &path) {
    struct stat s {};
    return lstat(path.c_str(), &s) == 0;
}

// Runs the command and returns the arguments of the first recorded call
// (the program's own name first).  Descriptor 4 is open, as the library's
// runner gives it to a dialog's line for the error output it silences.
Args run(std::string const &command) {
    std::string const log = scratch() + "/log";
    unlink(log.c_str());
    std::string const line = "PATH='" + scratch() + "/bin':/usr/bin:/bin; export PATH; cd '" + scratch() +
                             "/cwd' || exit; { " + command + "\n} </dev/null >/dev/null 2>&1 4>/dev/null";
    if (std::system(line.c_str()) == -1) abort();
    std::string const all = readAll(log);
    Args args;
    std::size_t start = 0;
    for (std::size_t end; (end = all.find('\0', start)) != std::string::npos; start = end + 1) {
        std::string field = all.substr(start, end - start);
        if (field == "\1") break;
        args.push_back(field);
    }
    if (!args.empty()) args[0] = args[0].substr(args[0].rfind('/') + 1);
    return args;
}

std::string after(Args const &a, std::string const &option) {
    for (std::size_t i = 0; i + 1 < a.size(); ++i)
        if (a[i] == option) return a[i + 1];
    return "<none>";
}

std::string prefixed(Args const &a, std::string const &prefix) {
    for (std::string const &s : a)
        if (s.rfind(prefix, 0) == 0) return s.substr(prefix.size());
    return "<none>";
}

// The python 3 reading of the '...' literal after `marker` (searched from
// `from`); `end` is left just after its closing quote.
std::string pythonLiteralFrom(std::string const &script, std::string const &marker, std::size_t from = 0,
                              std::size_t *end = nullptr) {
    std::size_t const at = script.find(marker, from);
    if (at == std::string::npos) return "<none>";
    std::string out;
    for (std::size_t i = at + marker.size(); i < script.size(); ++i) {
        char const c = script[i];
        if (c == '\'') {
            if (end) *end = i + 1;
            return out;
        }
        if (script.compare(i, 4, "\\udc") == 0 && i + 6 <= script.size()) {
            out += static_cast<char>(std::stoi(script.substr(i + 4, 2), nullptr, 16));
            i += 5;
        } else if (c == '\\' && i + 1 < script.size()) {
            char const e = script[++i];
            out += e == 'n' ? std::string("\n") : e == 'r' ? std::string("\r") : e == '\\' || e == '\'' ? std::string(1, e)
                                                                                                        : std::string("\\") + e;
        } else {
            out += c;
        }
    }
    return "<open literal>";
}

// The AppleScript literals of the script an osascript call runs, and
// whether the code around them stays the library's own.
std::vector<std::string> appleLiterals(Args const &a, bool &codeClean) {
    std::string script;
    for (std::size_t i = 1; i + 1 < a.size(); ++i)
        if (a[i] == "-e") script += a[++i] + "\n";
    std::vector<std::string> literals;
    std::string code;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '"') {
            code += script[i];
            continue;
        }
        std::string literal;
        for (++i; i < script.size() && script[i] != '"'; ++i) {
            if (script[i] == '\\' && i + 1 < script.size()) ++i;
            literal += script[i];
        }
        literals.push_back(literal);
    }
    codeClean = code.find("shell") == std::string::npos && code.find("run script") == std::string::npos;
    return literals;
}

[[noreturn]] void fail(char const *builder, std::string const &what, std::string const &wanted, std::string const &got) {
    std::fprintf(stderr, "%s: %s wanted [%s] got [%s]\n", builder, what.c_str(), wanted.c_str(), got.c_str());
    abort();
}

void expect(char const *builder, char const *what, std::string const &wanted, std::string const &got) {
    if (wanted != got) fail(builder, what, wanted, got);
}

// kdialog and Xdialog show a text that their toolkit would read as its own
// option with a leading blank.
void expectShown(char const *builder, char const *what, std::string const &wanted, std::string const &got) {
    if (wanted != got && !(wanted[0] == '-' && got == " " + wanted)) fail(builder, what, wanted, got);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    if (size < 2 || size > 3000) return 0;
    std::string input(reinterpret_cast<char const *>(data) + 1, size - 1);
    if (input.find('\0') != std::string::npos) return 0;
    std::string const canary = scratch() + "/cwd/C";
    for (std::size_t at; (at = input.find("@C@")) != std::string::npos;) input.replace(at, 3, canary);
    std::vector<std::string> texts;
    std::stringstream parts(input);
    for (std::string part; std::getline(parts, part, '\x01') && texts.size() < 3;) texts.push_back(part);
    while (texts.size() < 3) texts.push_back("plain");
    for (std::string const &t : texts)
        if (t.empty()) return 0;  // the builders leave empty texts out
    gulvex_exactTexts = data[0] >= 0x80;
    auto guarded = [](std::string const &text, char const *replacement) {
        char const *shown = text.c_str();
        gvx::guard(shown, replacement);
        return std::string(shown);
    };
    std::string const a = guarded(texts[0], gvx::kInvalidTitle), b = guarded(texts[1], gvx::kInvalidMessage),
                      c = guarded(texts[2], gvx::kInvalidDefaultInput);
    if (gulvex_exactTexts && (a != texts[0] || b != texts[1] || c != texts[2]))
        fail("guard", "exact texts", texts[0], a);

    int const which = (data[0] & 0x7f) % 12;
    char const *name = "";
    switch (which) {
    case 0: {
        name = "kdialog input";
        gvx::input::Texts t{a.c_str(), b.c_str(), c.c_str()};
        Args const r = run(gvx::kdialogInput(t, false));
        expectShown(name, "title", a, after(r, "--title"));
        std::size_t i = 0;
        while (i < r.size() && r[i] != "--inputbox") ++i;
        std::size_t k = i + 2;
        if (k + 1 < r.size() && r[k] == "--") ++k;
        expectShown(name, "default", c, k < r.size() ? r[k] : "<none>");
        break;
    }
    case 1: {
        name = "zenity input";
        gvx::input::Texts t{a.c_str(), b.c_str(), c.c_str()};
        gvx::ZenityFacts qarma;
        qarma.program = gvx::ZenityProgram::Qarma;
        Args const r = run(gvx::zenityEntry(t, qarma));
        expect(name, "title", a, prefixed(r, "--title="));
        // A prompt with a line too long for the label comes folded.
        expect(name, "message", gvx::foldedPrompt(b), prefixed(r, "--text="));
        expect(name, "default", c, prefixed(r, "--entry-text="));
        break;
    }
    case 2: {
        name = "gxmessage input";
        gvx::input::Texts t{a.c_str(), b.c_str(), c.c_str()};
        Args const r = run(gvx::xmessageInput(t, "gxmessage"));
        expect(name, "title", a, after(r, "-title"));
        // A message spelt like an option ("-x", "+x") goes on standard input.
        if (b[0] != '-' && b[0] != '+') expect(name, "message", b, after(r, "-center"));
        expect(name, "default", c, after(r, "-entrytext"));
        break;
    }
    case 3: {
        name = "python3 input";
        gvx::input::Texts t{a.c_str(), b.c_str(), c.c_str()};
        Args const r = run(gvx::python3Input(t, "python3"));
        std::string const script = r.size() > 3 ? r[3] : "";
        // Each literal is looked for after the one before, so that a title
        // ending in "initialvalue=" is not taken for the default's start.
        std::size_t end = 0;
        expect(name, "title", a, pythonLiteralFrom(script, "title='", 0, &end));
        expect(name, "prompt", b, pythonLiteralFrom(script, "prompt='", end, &end));
        expect(name, "initialvalue", c, pythonLiteralFrom(script, "initialvalue='", end));
        break;
    }
    case 4: {
        name = "osascript input";
        gvx::input::Texts t{a.c_str(), b.c_str(), c.c_str()};
        bool clean = false;
        auto const literals = appleLiterals(run(gvx::appleInput(t, true)), clean);
        if (!clean) fail(name, "code", "no shell", "shell");
        if (literals.size() < 3) fail(name, "literals", "3", std::to_string(literals.size()));
        expect(name, "message", b, literals[0]);
        expect(name, "default", c, literals[1]);
        expect(name, "title", a, literals[2]);
        break;
    }
    case 5: {
        name = "Xdialog message";
        gvx::Box box = gvx::Box::from(a.c_str(), b.c_str(), "yesno", "info", 1);
        gvx::CursesPlace context;
        context.program = gvx::CursesProgram::Xdialog;
        Args const r = run(gvx::cursesBox(box, context));
        expectShown(name, "title", a, after(r, "--title"));
        expectShown(name, "message", b, after(r, "--yesno"));
        break;
    }
    case 6: {
        name = "zenity message";
        gvx::Box box = gvx::Box::from(a.c_str(), b.c_str(), "ok", "info", 1);
        Args const r = run(gvx::zenityBox(box, gvx::ZenityFacts{}));
        expect(name, "title", a, prefixed(r, "--title="));
        break;
    }
    case 7: {
        name = "kdialog notification";
        gvx::NotifyTexts t;
        t.title = a, t.message = b, t.icon = c;
        Args const r = run(gvx::kdialogNotify(t));
        expectShown(name, "title", a, after(r, "--title"));
        expectShown(name, "message", b + " ", after(r, "--passivepopup"));
        expectShown(name, "icon", c, after(r, "--icon"));
        break;
    }
    case 8: {
        name = "remote notify-send";
        gvx::NotifyTexts t;
        t.title = a, t.message = b;
        Args r = run(gvx::remoteNotifySend(t));
        if (r.size() == 4 && r[1] == "--") r.erase(r.begin() + 1);
        expect(name, "arguments", a + '\x01' + b, r.size() == 3 ? r[1] + '\x01' + r[2] : "<" + std::to_string(r.size()) + ">");
        break;
    }
    case 9: {
        name = "zenity save";
        gvx::FileTexts t;
        t.title = a, t.defaultPath = b, t.patterns = {c}, t.description = "D";
        Args const r = run(gvx::zenitySave(t, gvx::ZenityFacts{}));
        expect(name, "title", a, prefixed(r, "--title="));
        // A relative path gets the working directory (the scratch one the
        // command runs in) in front.
        expect(name, "path", b.empty() || b[0] == '/' ? b : scratch() + "/cwd/" + b, prefixed(r, "--filename="));
        expect(name, "filter", "D | " + c, prefixed(r, "--file-filter="));
        break;
    }
    case 10: {
        name = "python3 open";
        gvx::FileTexts t;
        t.title = a, t.patterns = {c + "x"}, t.description = b;
        Args const r = run(gvx::python3Open(t, "python3"));
        std::string const script = r.size() > 3 ? r[3] : "";
        std::size_t end = 0;
        expect(name, "title", a, pythonLiteralFrom(script, "title='", 0, &end));
        expect(name, "description", b, pythonLiteralFrom(script, "filetypes=(('", end, &end));
        if (script.compare(end, 3, ",('") != 0) fail(name, "filetypes", ",('", script.substr(end, 3));
        expect(name, "pattern", c + "x", pythonLiteralFrom(script, ",('", end - 0));
        break;
    }
    case 11: {
        name = "kdialog colour";
        gvx::ColorCall call;
        call.title = a;
        call.start.text = b;
        Args const r = run(gvx::kdialogColor(call, false));
        expectShown(name, "title", a, after(r, "--title"));
        expectShown(name, "start", b, after(r, "--default"));
        break;
    }
    }
    if (exists(canary)) fail(name, "canary", "absent", "created");
    return 0;
}
