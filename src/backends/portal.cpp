/*
 * Asks the desktop portal over the session bus to show a file chooser, and turns its answer into
 * local paths. A version query, made once and cached, decides which dialogs the portal can serve.
 * A dialog then runs in a fixed order: subscribe to the request's Response signal, send the call,
 * read the request handle from the reply, and wait for the signal that carries the user's choice.
 * While it waits, end signals are turned into bytes in a pipe, so that one wait covers the bus, a
 * signal and a cancel from the program. The helpers that build globs and request paths or decode
 * URIs work on strings alone and need no bus.
 */
#include "backends/portal.hpp"

#include "core/cancel.hpp"
#include "core/dbus.hpp"
#include "core/environment.hpp"
#include "core/program.hpp"
#include "file/paths.hpp"
#include "gulvex.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <unistd.h>

namespace gvx {
namespace {

constexpr char kService[] = "org.freedesktop.portal.Desktop";
// Also the prefix of the request paths that portalRequestPath builds.
constexpr char kObject[] = "/org/freedesktop/portal/desktop";
constexpr char kInterface[] = "org.freedesktop.portal.FileChooser";
// A cold portal starts in 0.4 to 1.1 s; activations that stall for 25 s or
// more are known.  Three seconds lets a slow start through and bounds the
// stall; the answer is kept for the process either way.
constexpr int kActivationMs = 3000;
// The request handle comes back within milliseconds once the portal runs.
constexpr int kHandleMs = 3000;
// A Close that reaches the portal before its chooser is up is lost, and the
// chooser then stays without a caller: a request is closed no earlier than
// this long after the portal took it.
constexpr int kChooserUpMs = 300;

// The value of one hex digit, or -1 for another character; the window id and the percent escapes
// of a URI are both rejected on that -1.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only the text is lowered, so the prefix must be given in lower case. The cast matters because
// std::tolower is undefined for a negative char.
bool startsWithNoCase(std::string const &text, char const *prefix) {
    std::size_t const n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// -1 until the portal has been asked; afterwards the version, with 0 for a portal that cannot be
// used. A failure is therefore remembered like a success and not waited for again.
long cachedVersion = -1;
// Set together with cachedVersion, so it means something only after portalFileChooserVersion has
// run.
std::string unusableReason;

// The end signals of a process, caught while the user's answer is awaited:
// the handler writes the signal's number into a pipe whose other end
// stops the wait for the portal's answer.
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Global because a signal handler is given nothing but the signal's number. Both ends are -1 while
// no watch is alive, and as there is one pipe, only one EndSignalWatch may live at a time.
int endSignalPipe[2] = {-1, -1};

// Limited to write, which is allowed in a signal handler; errno is put back because the
// interrupted code may be about to read it.
extern "C" void noteEndSignal(int signo) {
    int const saved = errno;
    unsigned char const byte = static_cast<unsigned char>(signo);
    // The pipe does not block, so a full one drops the byte instead of hanging the handler; the
    // empty branch only uses up the result.
    if (::write(endSignalPipe[1], &byte, 1) < 0) {}
    errno = saved;
}

// Catches the end signals the caller does not ignore, for the life of the
// guard, then puts the caller's dispositions back.
class EndSignalWatch {
public:
    EndSignalWatch() {
        // Non-blocking also for the reader: caught() must return at once when no signal came.
        // Close-on-exec keeps the pipe out of programs started meanwhile.
        if (::pipe2(endSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            // Without a pipe no handler is installed, so the signals keep the effect the caller
            // gave them.
            endSignalPipe[0] = endSignalPipe[1] = -1;
            return;
        }
        for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
            struct sigaction now {};
            if (::sigaction(kEndSignals[i], nullptr, &before_[i]) != 0) continue;
            // The flag is tested first because sa_handler holds a meaningful value only without
            // SA_SIGINFO. An ignored signal, as under nohup, stays ignored.
            if (!(before_[i].sa_flags & SA_SIGINFO) && before_[i].sa_handler == SIG_IGN) continue;
            now.sa_handler = noteEndSignal;
            sigemptyset(&now.sa_mask);
            // Records only handlers that really went in, so restore() never writes back a
            // disposition that was not replaced.
            installed_[i] = ::sigaction(kEndSignals[i], &now, nullptr) == 0;
        }
    }
    // Handlers go before the descriptors: a signal arriving in between would otherwise be written
    // to a closed, perhaps reused, descriptor.
    ~EndSignalWatch() {
        restore();
        for (int &fd : endSignalPipe) {
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
    }
    int descriptor() const { return endSignalPipe[0]; }
    // The signal that came, 0 when none.
    int caught() const {
        // Reading takes the byte out of the pipe, so a second call reports the next signal or 0,
        // not the same one again.
        unsigned char byte = 0;
        return endSignalPipe[0] >= 0 && ::read(endSignalPipe[0], &byte, 1) == 1 ? byte : 0;
    }
    // Called early by portalFileDialog, before it raises the signal again, and once more by the
    // destructor.
    void restore() {
        for (std::size_t i = 0; i < std::size(kEndSignals); ++i)
            if (installed_[i]) ::sigaction(kEndSignals[i], &before_[i], nullptr);
        // Makes the second call do nothing; a disposition the caller's own handler set in the
        // meantime is not overwritten.
        std::fill(std::begin(installed_), std::end(installed_), false);
    }

private:
    // Both arrays run parallel to kEndSignals, by index.
    struct sigaction before_[std::size(kEndSignals)] {};
    bool installed_[std::size(kEndSignals)] {};
};

// Letters and digits only, as the token becomes an element of a D-Bus object path. Six letters and
// two numbers of eight hex digits make 22 characters, well within the buffer.
std::string randomToken() {
    std::random_device device;
    char text[32];
    std::snprintf(text, sizeof text, "gulvex%08x%08x", device(), device());
    return text;
}

// "docs" in /home/u becomes "/home/u/docs". An empty path stays empty, and so does the result when
// the working directory cannot be read; optionsOf then suggests no folder or name.
std::string absolute(std::string const &path) {
    if (path.empty() || path[0] == '/') return path;
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer)) return {};
    return std::string(buffer) + "/" + path;
}

// "x11:<hex>" of the active window where an X display answers; else "".
std::string parentWindow() {
    if (!isSet("DISPLAY") || !gvx_xpropPresent()) return {};
    std::optional<std::string> line =
        firstLineOfProgram({"xprop", "-root", "32x", "\t$0", "_NET_ACTIVE_WINDOW"}, ErrorOutput::Discarded);
    if (!line) return {};
    // The format given to xprop puts a tab before the value, so the id is whatever follows it: a
    // value of "0x1a00004" ends as "x11:1a00004".
    std::size_t const tab = line->find('\t');
    if (tab == std::string::npos) return {};
    std::string const id = line->substr(tab + 1);
    if (id.size() < 3 || id.compare(0, 2, "0x") != 0) return {};
    unsigned long value = 0;
    for (std::size_t i = 2; i < id.size(); ++i) {
        int const v = hexValue(id[i]);
        // Anything but hex digits up to the end of the line, such as a second value, drops the
        // parent altogether.
        if (v < 0) return {};
        value = value * 16 + static_cast<unsigned>(v);
    }
    // Zero means that no window is active.
    if (value == 0) return {};
    char text[32];
    std::snprintf(text, sizeof text, "x11:%lx", value);
    return text;
}

dbus::Dict optionsOf(FileTexts const &t, std::string const &token) {
    dbus::Dict options;
    // Must be the token used in portalRequestPath, or the path subscribed to beforehand is not the
    // one the portal answers on.
    options.emplace_back("handle_token", token);
    options.emplace_back("modal", true);
    if (t.kind == FileKind::Open && t.multiple) options.emplace_back("multiple", true);
    if (t.kind == FileKind::Folder) options.emplace_back("directory", true);
    if (!t.patterns.empty() && t.kind != FileKind::Folder) {
        dbus::Filter filter;
        std::string names;
        for (std::string const &p : t.patterns) {
            // In the portal's filters 0 marks a glob pattern, as against a MIME type.
            filter.patterns.emplace_back(0u, caseFreeGlob(p));
            // The label shows the patterns as the caller wrote them, not their bracketed form:
            // "*.png *.jpg".
            names += (names.empty() ? "" : " ") + p;
        }
        filter.name = t.description.empty() ? names : t.description;
        options.emplace_back("filters", dbus::Filters{filter, dbus::Filter{"All files", {{0u, "*"}}}});
    }
    std::string const path = absolute(t.defaultPath);
    if (!path.empty()) {
        // The path is absolute here, so there is a slash to find: "/home/u/a.txt" splits into
        // "/home/u/" and "a.txt", while "/home/u/" leaves an empty name.
        std::size_t const slash = path.rfind('/');
        std::string const folder = path.substr(0, slash + 1);
        std::string const name = path.substr(slash + 1);
        // A name is a D-Bus string, which must be UTF-8; a name of other
        // bytes goes as the existing file it names (bytes, as the folder
        // goes), or else is left out, and the chooser still opens in its
        // folder.
        if (t.kind == FileKind::Save && !name.empty()) {
            if (dbus::validUtf8(name)) options.emplace_back("current_name", name);
            else if (isReadableFile(path)) options.emplace_back("current_file", dbus::Bytes{path});
        }
        if (isExistingDirectory(folder)) options.emplace_back("current_folder", dbus::Bytes{folder});
    }
    return options;
}

dbus::SignalMatch responseOn(std::string const &path) {
    dbus::SignalMatch match;
    match.interface = "org.freedesktop.portal.Request";
    match.member = "Response";
    match.path = path;
    return match;
}

}  // namespace

// Computing the path in advance lets the caller subscribe before it sends the request. Colon and
// dot have to go because object path elements allow only letters, digits and underscores.
std::string portalRequestPath(std::string const &uniqueName, std::string const &token) {
    std::string sender;
    for (char c : uniqueName) {
        if (c == ':') continue;
        sender += c == '.' ? '_' : c;
    }
    return std::string(kObject) + "/request/" + sender + "/" + token;
}

// Copies bracket expressions unchanged and widens each ASCII letter outside them: "[!]a]*.Md"
// becomes "[!]a]*.[mM][dD]". The "]" after "!" is copied with the opening, so it does not end the
// bracket early.
std::string caseFreeGlob(std::string const &pattern) {
    std::string out;
    bool inBracket = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        unsigned char const c = static_cast<unsigned char>(pattern[i]);
        if (inBracket) {
            out += pattern[i];
            if (c == ']') inBracket = false;
            continue;
        }
        if (c == '[') {
            inBracket = true;
            out += '[';
            // A "]" right after the opening (or after "!") is a member.
            if (i + 1 < pattern.size() && (pattern[i + 1] == '!' || pattern[i + 1] == '^')) out += pattern[++i];
            if (i + 1 < pattern.size() && pattern[i + 1] == ']') out += pattern[++i];
            continue;
        }
        // The bound keeps the bytes of UTF-8 sequences whole, even in a locale whose isalpha
        // accepts them.
        if (std::isalpha(c) && c < 0x80) {
            out += '[';
            out += static_cast<char>(std::tolower(c));
            out += static_cast<char>(std::toupper(c));
            out += ']';
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::optional<std::string> pathOfFileUri(std::string const &uri) {
    if (!startsWithNoCase(uri, "file://")) return std::nullopt;
    std::size_t const start = uri.find('/', 7);
    if (start == std::string::npos) return std::nullopt;
    std::string const host = uri.substr(7, start - 7);
    if (!host.empty() && !startsWithNoCase(host, "localhost")) return std::nullopt;
    // 9 is the length of "localhost"; the prefix test alone would let a longer host name through.
    if (!host.empty() && host.size() != 9) return std::nullopt;
    std::string path;
    for (std::size_t i = start; i < uri.size(); ++i) {
        char const c = uri[i];
        // Unescaped, these begin a query or a fragment; in a file name they arrive as %3F and %23.
        if (c == '?' || c == '#') return std::nullopt;
        if (c != '%') {
            path += c;
            continue;
        }
        if (i + 2 >= uri.size()) return std::nullopt;
        int const high = hexValue(uri[i + 1]), low = hexValue(uri[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        char const decoded = static_cast<char>(high * 16 + low);
        // A NUL would cut the path short wherever it is used as a C string.
        if (decoded == '\0') return std::nullopt;
        path += decoded;
        i += 2;
    }
    return path;
}

std::optional<std::vector<std::string>> portalAnswerNames(std::uint32_t code, std::vector<std::string> const &uris,
                                                          bool multiple) {
    if (code != 0 || uris.empty()) return std::nullopt;
    if (!multiple && uris.size() != 1) return std::nullopt;
    std::vector<std::string> names;
    for (std::string const &uri : uris) {
        std::optional<std::string> path = pathOfFileUri(uri);
        // One refused URI discards the whole answer, so the caller never gets part of a selection
        // as if it were all of it.
        if (!path) return std::nullopt;
        names.push_back(std::move(*path));
    }
    return names;
}

std::uint32_t portalFileChooserVersion() {
    if (cachedVersion < 0) {
        dbus::Error error;
        std::optional<std::uint32_t> version;
        // The bus itself answers at once; only the portal's activation is
        // waited for.
        if (dbus::Connection conn = dbus::Connection::session(kActivationMs, &error)) {
            dbus::Message get = dbus::Message::methodCall(kService, kObject, "org.freedesktop.DBus.Properties", "Get");
            get.add(kInterface).add("version");
            dbus::Message const reply = conn.call(get, kActivationMs, &error);
            auto const arguments = reply.arguments();
            if (!arguments.empty())
                if (auto const *number = std::get_if<std::uint32_t>(&arguments[0].value)) version = *number;
            // Covers a reply that came without an error but without a usable number; the name
            // matches none of the searches below and is reported as it stands.
            if (!version && !error.isSet()) error.name = "not an unsigned integer";
        }
        cachedVersion = version ? *version : 0;
        // Error names are searched for their last part, since D-Bus gives them in full, like
        // "org.freedesktop.DBus.Error.ServiceUnknown". The version is tested first, so the name
        // counts only when there is none.
        std::string const &e = error.name;
        if (version && *version == 0)
            unusableReason = "the portal reports version 0";
        else if (version)
            unusableReason.clear();
        else if (e.find("ServiceUnknown") != std::string::npos || e.find("NameHasNoOwner") != std::string::npos)
            unusableReason = "no portal service on the session bus";
        else if (e.find("InvalidArgs") != std::string::npos || e.find("UnknownInterface") != std::string::npos ||
                 e.find("UnknownProperty") != std::string::npos)
            unusableReason = "the portal has no file chooser backend";
        else if (e.find("NoReply") != std::string::npos || e.find("Timeout") != std::string::npos)
            unusableReason = "the portal did not answer within 3 s";
        else if (e.find("NotSupported") != std::string::npos)
            unusableReason = "libdbus-1.so.3 is not installed";
        else if (e.find("NoServer") != std::string::npos || e.find("FileNotFound") != std::string::npos ||
                 e.find("BadAddress") != std::string::npos)
            unusableReason = "no session bus";
        else
            unusableReason = e.empty() ? "no answer" : e + (error.message.empty() ? "" : ": " + error.message);
        if (gulvex_verbose)
            std::printf("portal FileChooser version %lu%s%s\n", static_cast<unsigned long>(cachedVersion),
                        unusableReason.empty() ? "" : ": ", unusableReason.c_str());
    }
    return static_cast<std::uint32_t>(cachedVersion);
}

std::string portalUnusableReason() {
    // Called for its side effect, which fills the reason on first use.
    portalFileChooserVersion();
    return unusableReason;
}

bool portalServes(FileKind kind) {
    std::uint32_t const version = portalFileChooserVersion();
    return kind == FileKind::Folder ? version >= 3 : version >= 1;
}

bool portalFirst() {
    static std::once_flag once;
    std::call_once(once, [] {
        char const *value = std::getenv("GULVEX_PORTAL_FIRST");
        // Only ever switches the flag on: another value of the variable leaves what the program
        // set.
        if (value && std::strcmp(value, "1") == 0) gulvex_portalFirst = 1;
    });
    return gulvex_portalFirst != 0 || insideSandbox();
}

InProcessAnswer portalFileDialog(FileTexts const &t) {
    // Returned untouched by the early exits, which is the failure that sends the dialog on to the
    // next backend.
    InProcessAnswer answer;
    dbus::Connection conn = dbus::Connection::session(kHandleMs);
    if (!conn) return answer;
    std::string const token = randomToken();
    dbus::SignalMatch match = responseOn(portalRequestPath(conn.uniqueName(), token));
    // Subscribed before the call: the answer may come before its reply.
    if (!conn.addMatch(match)) return answer;
    bool const open = t.kind != FileKind::Save;
    if (gulvex_verbose) std::printf("portal %s %s\n", open ? "OpenFile" : "SaveFile", match.path.c_str());
    dbus::Message call = dbus::Message::methodCall(kService, kObject, kInterface, open ? "OpenFile" : "SaveFile");
    call.add(parentWindow()).add(t.title).add(optionsOf(t, token));
    // A started dialog cancelled before the chooser is asked for.
    if (cancelRequested()) {
        answer.status = InProcessAnswer::Status::Cancelled;
        return answer;
    }
    dbus::Error error;
    // The reply only hands over the request's handle; the choice comes later as a signal. The time
    // limit thus bounds the portal's acceptance, not the user.
    dbus::Message const reply = conn.call(call, kHandleMs, &error);
    auto const taken = std::chrono::steady_clock::now();
    auto const arguments = reply.arguments();
    auto const *handle = arguments.empty() ? nullptr : std::get_if<dbus::ObjectPath>(&arguments[0].value);
    if (!handle) {
        if (gulvex_verbose) std::printf("portal refused: %s %s\n", error.name.c_str(), error.message.c_str());
        return answer;
    }
    // An older portal makes up a path of its own.
    if (handle->value != match.path) {
        // From here on the match names the real request, for the wait and for the Close alike.
        match.path = handle->value;
        if (!conn.addMatch(match)) return answer;
    }
    // Starts only once a request exists to be closed; an end signal before this point acts as the
    // caller arranged.
    EndSignalWatch watch;
    dbus::Message response;
    // A started dialog's cancel stops the wait as an end signal does.
    dbus::WaitResult const result = conn.wait(match, -1, &response, {watch.descriptor(), cancelDescriptor()});
    if (result == dbus::WaitResult::Stopped) {
        // 0 here means that the program's cancel ended the wait.
        int const signo = watch.caught();
        if (gulvex_verbose) std::printf("portal Close %s\n", signo ? "on an end signal" : "on a cancel");
        // Counted from the portal's reply: a cancel 100 ms after it waits 200 ms more, one after
        // five seconds not at all.
        std::this_thread::sleep_until(taken + std::chrono::milliseconds(kChooserUpMs));
        dbus::Message close = dbus::Message::methodCall(kService, match.path, "org.freedesktop.portal.Request", "Close");
        conn.send(close);
        // A round trip through the bus: the Close has been handed on before
        // the signal's default action may end the process.
        conn.call(dbus::Message::methodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                            "GetId"),
                  kHandleMs);
        // Must precede the raise, or the watch's own handler would swallow the signal again.
        watch.restore();
        answer.status = InProcessAnswer::Status::Cancelled;
        // The status is set beforehand, so if the caller's handler returns, the dialog still ends
        // as a cancel.
        if (signo) ::raise(signo);
        return answer;
    }
    if (result != dbus::WaitResult::Message) return answer;
    auto const fields = response.arguments();
    auto const *code = fields.empty() ? nullptr : std::get_if<std::uint32_t>(&fields[0].value);
    // Stays empty when the response lacks the list or has it in another type; portalAnswerNames
    // then gives nothing, even for code 0.
    dbus::Strings uris;
    if (fields.size() > 1 && fields[1].isDict)
        if (dbus::Value const *value = dbus::find(fields[1].dict, "uris"))
            if (auto const *list = std::get_if<dbus::Strings>(value)) uris = *list;
    if (gulvex_verbose) {
        std::printf("portal response %ld", code ? static_cast<long>(*code) : -1L);
        for (std::string const &uri : uris) std::printf(" %s", uri.c_str());
        std::printf("\n");
    }
    std::optional<std::vector<std::string>> names =
        code ? portalAnswerNames(*code, uris, t.kind == FileKind::Open && t.multiple) : std::nullopt;
    // A response that yields no names counts as a cancel, not a failure: the user has already seen
    // a chooser, and a failure would open another one from the next backend.
    answer.status = names ? InProcessAnswer::Status::Answered : InProcessAnswer::Status::Cancelled;
    if (names) answer.names = std::move(*names);
    return answer;
}

}  // namespace gvx
