// The library's D-Bus client: libdbus-1 loaded at run time (dlopen, on first
// use), never linked, so a machine without it loads the library as before
// and every D-Bus row simply reports "not usable".
//
// The backends that speak D-Bus (the desktop's notification service, the
// portal) go through these types only: they never touch dlsym or a libdbus
// pointer.  Every object unrefs what it holds in its destructor.
//
// libdbus aborts the process on an argument it considers malformed (invalid
// UTF-8 in a string, an invalid object path or name), so everything handed
// to it is checked here first: a text that fails the check marks the message
// as unusable and the call fails instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace gvx::dbus {

// True when libdbus-1 could be loaded and every function the client uses
// was found.  Loading is tried once per process.
bool available();

// Test seam: when set, available() answers false as if libdbus were not
// installed (before or after it was loaded).
void hideLibraryForTests(bool hide);

struct Error {
    std::string name;     // "org.freedesktop.DBus.Error.ServiceUnknown", ...
    std::string message;  // the peer's own text
    bool isSet() const { return !name.empty(); }
};

// The value types the client writes and reads.  `Bytes` is "ay": a path
// written with a trailing NUL (as the portal expects file paths), read back
// without it.
struct ObjectPath { std::string value; };
struct Bytes { std::string value; };
using Strings = std::vector<std::string>;
using ByteArrays = std::vector<Bytes>;  // "aay"
// One filter of a file chooser, "(sa(us))": a name and its (kind, pattern)
// pairs, kind 0 for a glob and 1 for a MIME type.
struct Filter {
    std::string name;
    std::vector<std::pair<std::uint32_t, std::string>> patterns;
};
using Filters = std::vector<Filter>;  // "a(sa(us))"
// A serialized GIcon of the icon themes, "(sv)": ("themed", <["name", ...]>),
// the names from the most to the least wanted.  Written only: one in a
// reply reads as std::monostate.
struct ThemedIcon {
    Strings names;
};

// A value inside a variant or a reply.  std::monostate stands for a value
// of a type the client does not read (it is skipped, never misread).
using Value = std::variant<std::monostate, std::string, ObjectPath, bool, std::uint32_t, std::int32_t, Bytes, Strings,
                           ByteArrays, Filters, ThemedIcon>;
// "a{sv}", in the order written or received.
using Dict = std::vector<std::pair<std::string, Value>>;

// The entry of `key` in `dict`, or null.
Value const *find(Dict const &dict, std::string const &key);

// A message the client owns (one reference).
class Message {
public:
    Message() = default;
    ~Message();
    Message(Message &&other) noexcept;
    Message &operator=(Message &&other) noexcept;
    Message(Message const &) = delete;
    Message &operator=(Message const &) = delete;

    // A method call; an empty message when libdbus is missing or a name or
    // the path is malformed.
    static Message methodCall(std::string const &destination, std::string const &path, std::string const &interface,
                              std::string const &member);

    explicit operator bool() const { return raw_ != nullptr && usable_; }

    // The arguments, appended in order.  A value libdbus would refuse (text
    // with invalid UTF-8 or a NUL, a malformed object path) makes the whole
    // message unusable.
    Message &add(Value const &value);
    Message &add(Dict const &dict);
    // A text literal (a plain `char const *` would also take a 0 meant as
    // a number, and a variant would read it as a bool).
    template <std::size_t N>
    Message &add(char const (&text)[N]) {
        return add(Value(std::string(text)));
    }

    // What the message is: "signal", "method_return", "error", "method_call".
    std::string kind() const;
    std::string interface() const;
    std::string member() const;
    std::string path() const;
    std::string sender() const;
    std::string errorName() const;  // for an error message
    std::string signature() const;

    // The arguments read from the start.  A dict argument reads into
    // `Dict`; any other argument reads into a Value.
    struct Argument {
        Value value;
        Dict dict;
        bool isDict = false;
    };
    std::vector<Argument> arguments() const;

    void *raw() const { return raw_; }
    static Message adopt(void *raw);  // takes over one reference

private:
    void *raw_ = nullptr;
    bool usable_ = true;
};

// What Connection::wait found.
enum class WaitResult { Message, Timeout, Closed, Stopped };

// A rule of the bus's match table for signals; empty fields match anything.
struct SignalMatch {
    std::string sender;
    std::string interface;
    std::string member;
    std::string path;
    // "type='signal',sender=...,interface=...,member=...,path=..."
    std::string rule() const;
    bool matches(Message const &message) const;
};

// A reply that will come (dbus_pending_call), for a caller that wants to
// send and do something else before it waits.
class PendingCall {
public:
    PendingCall() = default;
    ~PendingCall();
    PendingCall(PendingCall &&other) noexcept;
    PendingCall &operator=(PendingCall &&other) noexcept;
    PendingCall(PendingCall const &) = delete;
    PendingCall &operator=(PendingCall const &) = delete;

    explicit operator bool() const { return raw_ != nullptr; }
    // Blocks until the reply or the call's timeout; an error reply (or the
    // timeout, as org.freedesktop.DBus.Error.NoReply) fills `error`.
    Message wait(Error *error);

private:
    friend class Connection;
    void *raw_ = nullptr;
};

// A private connection to the session bus, closed when destroyed.  A
// connection belongs to the process that opened it: after a fork the child's
// copy refuses every use (and is never closed by the child, which would cut
// the parent's link); the child opens its own.
class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(Connection &&other) noexcept;
    Connection &operator=(Connection &&other) noexcept;
    Connection(Connection const &) = delete;
    Connection &operator=(Connection const &) = delete;

    // The session bus at DBUS_SESSION_BUS_ADDRESS (set but empty: none), or
    // else at the user's $XDG_RUNTIME_DIR/bus when that is a socket.  Never an "autolaunch:"
    // bus (which would start a program).  The connection is registered on
    // the bus (Hello) within `timeoutMs`.  An empty connection when libdbus
    // is missing, there is no bus, or the bus does not answer; `error` says
    // why.
    static Connection session(int timeoutMs, Error *error = nullptr);
    // The same at an explicit address.
    static Connection open(std::string const &address, int timeoutMs, Error *error = nullptr);
    // The address session() would use; empty when none.  Loads nothing:
    // a caller asks this first, so that a machine without a bus never
    // loads libdbus.
    static std::string sessionAddress();

    explicit operator bool() const;

    std::string uniqueName() const;  // ":1.42"
    int descriptor() const;          // the socket, for a caller that polls; -1 if none

    // A method call and its reply, waiting at most `timeoutMs`.  An error
    // reply, a timeout or a broken connection gives an empty message and
    // fills `error`.
    Message call(Message const &message, int timeoutMs, Error *error = nullptr) const;
    PendingCall start(Message const &message, int timeoutMs) const;
    // Sends without waiting for any reply (NoReplyExpected is not set: the
    // caller decides).  False when the message could not be queued.
    bool send(Message const &message) const;

    bool addMatch(SignalMatch const &match, Error *error = nullptr) const;
    bool removeMatch(SignalMatch const &match) const;

    // Waits for the next message that `match` accepts, until `timeoutMs`
    // has passed (negative: no limit).  Messages that do not match are
    // dropped.  When one of `stopDescriptors` (-1 entries are skipped)
    // becomes readable, the wait ends with Stopped.
    WaitResult wait(SignalMatch const &match, int timeoutMs, Message *out,
                    std::initializer_list<int> stopDescriptors = {}) const;

    // org.freedesktop.DBus.NameHasOwner and GetNameOwner.
    bool nameHasOwner(std::string const &name, int timeoutMs, Error *error = nullptr) const;
    std::string nameOwner(std::string const &name, int timeoutMs, Error *error = nullptr) const;

private:
    bool usable() const;
    void *raw_ = nullptr;
    int pid_ = 0;
};

// The checks libdbus would abort on, for callers that build names.
bool validUtf8(std::string const &text);
bool validObjectPath(std::string const &path);

}  // namespace gvx::dbus
