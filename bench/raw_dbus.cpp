/*
 * Speaks to the session bus through libdbus, which is loaded at run time into one table of
 * function pointers shared by the whole process. A Connection finds the bus address, opens a
 * private connection and registers on it; the functions below take that connection and give up at
 * once when it is not open. For a portal dialog the order is addMatch, then callForHandle, then
 * waitResponse until it yields a response or reports the end, with closeRequest to withdraw a
 * request. Failed calls leave their reason in the connection as text, and messages and errors are
 * released by small owners on each way out.
 */
#include "raw_dbus.hpp"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>

namespace rawdbus {
namespace {

// The layouts libdbus publishes for the two structures a caller allocates.
struct DBusError {
    char const *name;
    char const *message;
    // libdbus declares a row of one-bit fields here; together they fill one unsigned int, so a
    // single member keeps the size and offsets.
    unsigned int dummy;
    void *padding1;
};
// Lives on the caller's stack while libdbus writes its own state into it, so it must not be
// smaller than the real structure. The members are never read here.
struct DBusMessageIter {
    void *dummy1, *dummy2;
    std::uint32_t dummy3;
    int dummy4, dummy5, dummy6, dummy7, dummy8, dummy9, dummy10, dummy11;
    int pad1;
    void *pad2, *pad3;
};
using Conn = void;
using Msg = void;

// Type codes are the ASCII characters of D-Bus signatures, except that structs and dictionary
// entries have the codes r and e while a signature writes them as (...) and {...}. The invalid
// type, 0, is what an iterator reports past its last element.
constexpr int kTypeString = 's', kTypeObjectPath = 'o', kTypeUint32 = 'u', kTypeBoolean = 'b', kTypeByte = 'y',
              kTypeArray = 'a', kTypeVariant = 'v', kTypeStruct = 'r', kTypeDictEntry = 'e', kTypeInvalid = 0;
constexpr int kMessageSignal = 4;

// The signatures are written out by hand and dlsym cannot check them, so they must agree with
// libdbus's own. The int results of most calls are its 32-bit booleans. A new entry needs a
// matching bind in library().
struct Library {
    void (*error_init)(DBusError *);
    void (*error_free)(DBusError *);
    Conn *(*connection_open_private)(char const *, DBusError *);
    int (*bus_register)(Conn *, DBusError *);
    void (*connection_close)(Conn *);
    void (*connection_unref)(Conn *);
    void (*connection_set_exit_on_disconnect)(Conn *, int);
    char const *(*bus_get_unique_name)(Conn *);
    Msg *(*message_new_method_call)(char const *, char const *, char const *, char const *);
    void (*message_unref)(Msg *);
    void (*message_set_no_reply)(Msg *, int);
    void (*message_iter_init_append)(Msg *, DBusMessageIter *);
    int (*message_iter_append_basic)(DBusMessageIter *, int, void const *);
    int (*message_iter_append_fixed_array)(DBusMessageIter *, int, void const *, int);
    int (*message_iter_open_container)(DBusMessageIter *, int, char const *, DBusMessageIter *);
    int (*message_iter_close_container)(DBusMessageIter *, DBusMessageIter *);
    Msg *(*connection_send_with_reply_and_block)(Conn *, Msg *, int, DBusError *);
    int (*connection_send)(Conn *, Msg *, std::uint32_t *);
    void (*connection_flush)(Conn *);
    void (*bus_add_match)(Conn *, char const *, DBusError *);
    int (*connection_read_write)(Conn *, int);
    Msg *(*connection_pop_message)(Conn *);
    int (*message_get_type)(Msg *);
    int (*message_is_signal)(Msg *, char const *, char const *);
    char const *(*message_get_path)(Msg *);
    int (*message_iter_init)(Msg *, DBusMessageIter *);
    int (*message_iter_get_arg_type)(DBusMessageIter *);
    void (*message_iter_get_basic)(DBusMessageIter *, void *);
    void (*message_iter_recurse)(DBusMessageIter *, DBusMessageIter *);
    int (*message_iter_next)(DBusMessageIter *);
};

template <class F>
bool bind(void *handle, F &slot, char const *name) {
    // The slot's own type decides the cast. A missing symbol returns false, which stops the chain
    // of binds in library() at that point.
    slot = reinterpret_cast<F>(::dlsym(handle, name));
    return slot != nullptr;
}

// Loaded once per process; null when libdbus-1 is not there.
Library const *library() {
    static Library lib;
    static bool loaded = false;
    static std::once_flag once;
    // Concurrent first callers wait here until loading is finished. A failure is remembered as
    // well: later calls return null without trying again.
    std::call_once(once, [] {
        // RTLD_LOCAL keeps libdbus's symbols from being used to resolve those of libraries loaded
        // later. The handle is not closed on success, since the pointers are used for the rest of
        // the process.
        void *h = ::dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!h) return;
        // All or nothing: loaded becomes true only when the last symbol is found, so a caller with
        // a non-null table can use any entry without testing it.
        loaded = bind(h, lib.error_init, "dbus_error_init") && bind(h, lib.error_free, "dbus_error_free") &&
                 bind(h, lib.connection_open_private, "dbus_connection_open_private") &&
                 bind(h, lib.bus_register, "dbus_bus_register") &&
                 bind(h, lib.connection_close, "dbus_connection_close") &&
                 bind(h, lib.connection_unref, "dbus_connection_unref") &&
                 bind(h, lib.connection_set_exit_on_disconnect, "dbus_connection_set_exit_on_disconnect") &&
                 bind(h, lib.bus_get_unique_name, "dbus_bus_get_unique_name") &&
                 bind(h, lib.message_new_method_call, "dbus_message_new_method_call") &&
                 bind(h, lib.message_unref, "dbus_message_unref") &&
                 bind(h, lib.message_set_no_reply, "dbus_message_set_no_reply") &&
                 bind(h, lib.message_iter_init_append, "dbus_message_iter_init_append") &&
                 bind(h, lib.message_iter_append_basic, "dbus_message_iter_append_basic") &&
                 bind(h, lib.message_iter_append_fixed_array, "dbus_message_iter_append_fixed_array") &&
                 bind(h, lib.message_iter_open_container, "dbus_message_iter_open_container") &&
                 bind(h, lib.message_iter_close_container, "dbus_message_iter_close_container") &&
                 bind(h, lib.connection_send_with_reply_and_block, "dbus_connection_send_with_reply_and_block") &&
                 bind(h, lib.connection_send, "dbus_connection_send") &&
                 bind(h, lib.connection_flush, "dbus_connection_flush") &&
                 bind(h, lib.bus_add_match, "dbus_bus_add_match") &&
                 bind(h, lib.connection_read_write, "dbus_connection_read_write") &&
                 bind(h, lib.connection_pop_message, "dbus_connection_pop_message") &&
                 bind(h, lib.message_get_type, "dbus_message_get_type") &&
                 bind(h, lib.message_is_signal, "dbus_message_is_signal") &&
                 bind(h, lib.message_get_path, "dbus_message_get_path") &&
                 bind(h, lib.message_iter_init, "dbus_message_iter_init") &&
                 bind(h, lib.message_iter_get_arg_type, "dbus_message_iter_get_arg_type") &&
                 bind(h, lib.message_iter_get_basic, "dbus_message_iter_get_basic") &&
                 bind(h, lib.message_iter_recurse, "dbus_message_iter_recurse") &&
                 bind(h, lib.message_iter_next, "dbus_message_iter_next");
    });
    return loaded ? &lib : nullptr;
}

// A D-Bus error that is always freed.
struct Error {
    // The error must be initialised before libdbus sees it, as the constructor does. One object
    // can serve several calls in turn as long as the earlier ones left it unset.
    Library const &lib;
    DBusError e{};
    explicit Error(Library const &l) : lib(l) { lib.error_init(&e); }
    ~Error() { lib.error_free(&e); }
    bool set() const { return e.name != nullptr; }
    // Call only when set() is true, because a null name cannot become a string. The result is the
    // error name, then a colon and the message if there is one.
    std::string text() const { return std::string(e.name) + (e.message ? std::string(": ") + e.message : ""); }
};

// Owns one reference to a message and drops it at the end of the scope; null is allowed, so the
// result of a failed call can be put in directly. A copy would release the same reference twice.
struct MessageRef {
    Library const &lib;
    Msg *m;
    ~MessageRef() {
        if (m) lib.message_unref(m);
    }
};

// The bus address, never an auto-launched one: starting a bus for a dialog
// would leave a daemon behind.
std::string sessionAddress() {
    // An empty variable counts as unset and falls through to the runtime directory.
    if (char const *a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
    char const *runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute directory is accepted. With /run/user/1000 the address becomes
    // unix:path=/run/user/1000/bus, provided that a socket exists there; otherwise the result is
    // empty, which the constructor reports as no session bus.
    if (!runtime || *runtime != '/') return {};
    std::string const socket = std::string(runtime) + "/bus";
    struct stat info {};
    if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return {};
    return "unix:path=" + socket;
}

void appendString(Library const &lib, DBusMessageIter *it, int type, std::string const &s) {
    // libdbus takes the address of the value, which for a string is the address of the char
    // pointer, not the pointer itself. The text is copied into the message and ends at its first
    // NUL.
    char const *p = s.c_str();
    lib.message_iter_append_basic(it, type, &p);
}

// Writes one {sv} entry: the key, then a variant whose signature depends on the kind. Containers
// must be closed in the reverse order of opening, and a parent iterator must not be appended to
// while its child is open. The cases leave the variant open for the common closing lines at the
// end.
void appendOption(Library const &lib, DBusMessageIter *dict, Option const &o) {
    DBusMessageIter entry, variant;
    lib.message_iter_open_container(dict, kTypeDictEntry, nullptr, &entry);
    appendString(lib, &entry, kTypeString, o.key);
    switch (o.kind) {
    case Option::Kind::Text:
        lib.message_iter_open_container(&entry, kTypeVariant, "s", &variant);
        appendString(lib, &variant, kTypeString, o.text);
        break;
    case Option::Kind::Bool: {
        lib.message_iter_open_container(&entry, kTypeVariant, "b", &variant);
        // A D-Bus boolean is read as 32 bits, so the address of a one-byte bool would not do.
        std::uint32_t const b = o.flag ? 1 : 0;
        lib.message_iter_append_basic(&variant, kTypeBoolean, &b);
        break;
    }
    case Option::Kind::Bytes: {
        lib.message_iter_open_container(&entry, kTypeVariant, "ay", &variant);
        DBusMessageIter bytes;
        lib.message_iter_open_container(&variant, kTypeArray, "y", &bytes);
        // The terminating NUL is sent as part of the array: the text /tmp goes out as 5 bytes.
        std::string const withNul = o.text + '\0';
        char const *data = withNul.data();
        // Like the strings, the array is passed by the address of its data pointer; the count is
        // in elements, here bytes.
        lib.message_iter_append_fixed_array(&bytes, kTypeByte, &data, static_cast<int>(withNul.size()));
        lib.message_iter_close_container(&variant, &bytes);
        break;
    }
    case Option::Kind::Filters: {
        // A list of filters, where each has a name and a list of rules. The filter Images with the
        // glob *.png becomes ("Images", [(0, "*.png")]).
        lib.message_iter_open_container(&entry, kTypeVariant, "a(sa(us))", &variant);
        DBusMessageIter list;
        lib.message_iter_open_container(&variant, kTypeArray, "(sa(us))", &list);
        for (auto const &[name, globs] : o.filters) {
            DBusMessageIter filter, rules;
            lib.message_iter_open_container(&list, kTypeStruct, nullptr, &filter);
            appendString(lib, &filter, kTypeString, name);
            lib.message_iter_open_container(&filter, kTypeArray, "(us)", &rules);
            for (std::string const &glob : globs) {
                DBusMessageIter rule;
                lib.message_iter_open_container(&rules, kTypeStruct, nullptr, &rule);
                // In the portal's filter rules 0 marks a glob pattern and 1 a MIME type.
                std::uint32_t const isGlob = 0;
                lib.message_iter_append_basic(&rule, kTypeUint32, &isGlob);
                appendString(lib, &rule, kTypeString, glob);
                lib.message_iter_close_container(&rules, &rule);
            }
            lib.message_iter_close_container(&filter, &rules);
            lib.message_iter_close_container(&list, &filter);
        }
        lib.message_iter_close_container(&variant, &list);
        break;
    }
    }
    lib.message_iter_close_container(&entry, &variant);
    lib.message_iter_close_container(dict, &entry);
}

// Response(u, a{sv}): the code and the strings of "uris" (as).
Response readResponse(Library const &lib, Msg *m) {
    // A message of the wrong shape is not an error here: whatever was read up to that point is
    // returned, with the other members at their defaults.
    Response r;
    DBusMessageIter it;
    if (!lib.message_iter_init(m, &it) || lib.message_iter_get_arg_type(&it) != kTypeUint32) return r;
    lib.message_iter_get_basic(&it, &r.code);
    if (!lib.message_iter_next(&it) || lib.message_iter_get_arg_type(&it) != kTypeArray) return r;
    DBusMessageIter dict;
    lib.message_iter_recurse(&it, &dict);
    // The loop ends at the first element that is not a dictionary entry, which includes the
    // invalid type past the end. Skipping an entry with continue is sound because entry is an
    // iterator of its own and dict still advances.
    for (; lib.message_iter_get_arg_type(&dict) == kTypeDictEntry; lib.message_iter_next(&dict)) {
        DBusMessageIter entry, value;
        lib.message_iter_recurse(&dict, &entry);
        if (lib.message_iter_get_arg_type(&entry) != kTypeString) continue;
        char const *key = nullptr;
        lib.message_iter_get_basic(&entry, &key);
        if (!key || std::strcmp(key, "uris") != 0 || !lib.message_iter_next(&entry)) continue;
        // The entry's value is a variant, so one step inside is needed before its real type can be
        // seen.
        lib.message_iter_recurse(&entry, &value);
        if (lib.message_iter_get_arg_type(&value) != kTypeArray) continue;
        DBusMessageIter uris;
        lib.message_iter_recurse(&value, &uris);
        for (; lib.message_iter_get_arg_type(&uris) == kTypeString; lib.message_iter_next(&uris)) {
            char const *uri = nullptr;
            lib.message_iter_get_basic(&uris, &uri);
            // Copied, because the characters belong to the message, which the caller releases soon
            // after.
            r.uris.emplace_back(uri ? uri : "");
        }
    }
    return r;
}

}  // namespace

// conn_ is assigned only after registration has succeeded, so a failure at an earlier step leaves
// the connection not open and its reason in error_.
Connection::Connection() {
    Library const *lib = library();
    if (!lib) {
        error_ = "libdbus-1.so.3 not loaded";
        return;
    }
    std::string const address = sessionAddress();
    if (address.empty()) {
        error_ = "no session bus";
        return;
    }
    Error e(*lib);
    // A private connection is not shared with other users of libdbus in the process, so it may be
    // closed here without cutting them off.
    Conn *c = lib->connection_open_private(address.c_str(), &e.e);
    if (!c) {
        error_ = e.set() ? e.text() : "no session bus";
        return;
    }
    // Losing the bus must come back to the caller as an error, not make libdbus end the process.
    lib->connection_set_exit_on_disconnect(c, 0);
    // Registration says Hello to the bus and obtains the unique name; the bus accepts no other
    // messages before it.
    if (!lib->bus_register(c, &e.e)) {
        error_ = e.set() ? e.text() : "no session bus";
        lib->connection_close(c);
        lib->connection_unref(c);
        return;
    }
    conn_ = c;
}

Connection::~Connection() {
    if (!conn_) return;
    // Cannot be null here: conn_ is set only when the library was loaded, and that result does not
    // change.
    Library const *lib = library();
    lib->connection_close(conn_);
    lib->connection_unref(conn_);
}

std::string Connection::uniqueName() const {
    if (!conn_) return {};
    char const *name = library()->bus_get_unique_name(conn_);
    return name ? name : "";
}

std::optional<std::uint32_t> getUintProperty(Connection &conn, char const *service, char const *path,
                                             char const *interface, char const *property, int timeoutMs) {
    if (!conn.open()) return std::nullopt;
    Library const &lib = *library();
    MessageRef call{lib, lib.message_new_method_call(service, path, "org.freedesktop.DBus.Properties", "Get")};
    if (!call.m) return std::nullopt;
    DBusMessageIter args;
    lib.message_iter_init_append(call.m, &args);
    appendString(lib, &args, kTypeString, interface);
    appendString(lib, &args, kTypeString, property);
    Error e(lib);
    // Blocks for the reply, up to the timeout. An error reply and a timeout both give null with
    // the error set.
    MessageRef reply{lib, lib.connection_send_with_reply_and_block(conn.raw(), call.m, timeoutMs, &e.e)};
    if (!reply.m) {
        conn.setError(e.set() ? e.text() : "no reply");
        return std::nullopt;
    }
    DBusMessageIter it, value;
    // Properties.Get wraps its result in a variant, so the number is one level down and both
    // levels are checked before reading.
    if (!lib.message_iter_init(reply.m, &it) || lib.message_iter_get_arg_type(&it) != kTypeVariant) {
        conn.setError("not a variant");
        return std::nullopt;
    }
    lib.message_iter_recurse(&it, &value);
    if (lib.message_iter_get_arg_type(&value) != kTypeUint32) {
        conn.setError("not an unsigned integer");
        return std::nullopt;
    }
    std::uint32_t v = 0;
    lib.message_iter_get_basic(&value, &v);
    return v;
}

std::optional<std::string> callForHandle(Connection &conn, char const *service, char const *path,
                                         char const *interface, char const *method, std::string const &parent,
                                         std::string const &title, std::vector<Option> const &options,
                                         int timeoutMs) {
    if (!conn.open()) return std::nullopt;
    Library const &lib = *library();
    MessageRef call{lib, lib.message_new_method_call(service, path, interface, method)};
    if (!call.m) return std::nullopt;
    DBusMessageIter args, dict;
    lib.message_iter_init_append(call.m, &args);
    appendString(lib, &args, kTypeString, parent);
    appendString(lib, &args, kTypeString, title);
    // The options array is opened and closed even when there are no options, since the method's
    // signature requires it.
    lib.message_iter_open_container(&args, kTypeArray, "{sv}", &dict);
    for (Option const &o : options) appendOption(lib, &dict, o);
    lib.message_iter_close_container(&args, &dict);
    Error e(lib);
    // Signals that arrive while this blocks stay in the connection's queue, where waitResponse
    // finds them later. A Response that comes early is therefore kept, if its match was already
    // added.
    MessageRef reply{lib, lib.connection_send_with_reply_and_block(conn.raw(), call.m, timeoutMs, &e.e)};
    if (!reply.m) {
        conn.setError(e.set() ? e.text() : "no reply");
        return std::nullopt;
    }
    DBusMessageIter it;
    if (!lib.message_iter_init(reply.m, &it) || lib.message_iter_get_arg_type(&it) != kTypeObjectPath) {
        conn.setError("no request handle");
        return std::nullopt;
    }
    char const *handle = nullptr;
    lib.message_iter_get_basic(&it, &handle);
    // The copy is made while reply still holds the message that owns the characters.
    return std::string(handle ? handle : "");
}

bool addMatch(Connection &conn, std::string const &rule) {
    if (!conn.open()) return false;
    Library const &lib = *library();
    Error e(lib);
    // Because an error is passed, libdbus waits for the bus to answer. On success the rule is
    // therefore in force when this returns, and a call made next cannot outrun it.
    lib.bus_add_match(conn.raw(), rule.c_str(), &e.e);
    if (e.set()) conn.setError(e.text());
    return !e.set();
}

std::optional<Response> waitResponse(Connection &conn, std::vector<std::string> const &paths, int timeoutMs,
                                     bool &ended) {
    // Null with ended false means nothing yet, ask again; null with ended true means the
    // connection is gone and further waiting is useless.
    ended = false;
    if (!conn.open()) {
        ended = true;
        return std::nullopt;
    }
    Library const &lib = *library();
    // At most two passes. With 100 ms and an empty queue, the first waits up to 100 ms and sets
    // the timeout to 0; the second looks at what arrived and returns. A timeout of 0 from the
    // start only looks at the queue.
    for (;;) {
        while (Msg *m = lib.connection_pop_message(conn.raw())) {
            // Releases the message on each continue and return below. Messages that do not match
            // are dropped for good, so a response for a path not listed in paths is lost to later
            // calls.
            MessageRef held{lib, m};
            if (lib.message_get_type(m) != kMessageSignal) continue;
            // libdbus itself puts this signal in the queue when the connection breaks; it does not
            // come from the bus.
            if (lib.message_is_signal(m, "org.freedesktop.DBus.Local", "Disconnected")) {
                ended = true;
                return std::nullopt;
            }
            if (!lib.message_is_signal(m, "org.freedesktop.portal.Request", "Response")) continue;
            char const *path = lib.message_get_path(m);
            for (std::string const &p : paths)
                if (path && p == path) return readResponse(lib, m);
        }
        if (timeoutMs <= 0) return std::nullopt;
        if (!lib.connection_read_write(conn.raw(), timeoutMs)) {
            ended = true;
            return std::nullopt;
        }
        // One wait only: whatever it brought is looked at, then the caller
        // decides whether to wait again.
        timeoutMs = 0;
    }
}

void closeRequest(Connection &conn, char const *service, std::string const &path) {
    if (!conn.open()) return;
    Library const &lib = *library();
    MessageRef call{lib, lib.message_new_method_call(service, path.c_str(), "org.freedesktop.portal.Request", "Close")};
    if (!call.m) return;
    // Nobody waits for an answer to Close, so the service is told not to send one.
    lib.message_set_no_reply(call.m, 1);
    lib.connection_send(conn.raw(), call.m, nullptr);
    // Sending only queues the message; the flush writes it out, as the caller may not touch the
    // connection again before closing it.
    lib.connection_flush(conn.raw());
}

}  // namespace rawdbus
