/*
 * Talks to a D-Bus bus through libdbus, which is loaded at run time, so that a machine without it
 * gets empty results and error texts instead of a program that fails to start. A Connection is
 * opened and greeted with Hello, a Message is built by methodCall() and add(), and call(), start()
 * or send() carries it out; Writer and Reader turn the C++ values into wire types and back.
 * Signals are asked for with addMatch() and then collected with wait(), which reads the same queue
 * that blocking calls leave unrelated messages in. The function table is shared by the whole
 * process and filled once. The wrappers own their libdbus objects and hand them on by move, and a
 * connection works only in the process that opened it.
 */
#include "core/dbus.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gvx::dbus {
namespace {

// The few libdbus types the client needs, declared as libdbus-1.so.3 lays
// them out (its ABI has been stable since 1.0): no header of libdbus is
// needed to build the library.
using dbus_bool_t = std::uint32_t;
// libdbus fills this struct in memory that the caller provides, so the field order and the bit
// fields must stay as they are: a smaller or reordered struct would be written past its end or
// read wrongly.
struct DBusError {
    char const *name;
    char const *message;
    unsigned int dummy1 : 1, dummy2 : 1, dummy3 : 1, dummy4 : 1, dummy5 : 1;
    void *padding1;
};
// Larger than libdbus's own iterator on every platform (libdbus only ever
// writes its own size into it).
struct DBusMessageIter {
    void *space[16];
};
struct DBusConnection;
struct DBusMessage;
struct DBusPendingCall;

// The message type codes of the D-Bus protocol; Message::kind() turns them into words.
constexpr int typeMethodCall = 1;
constexpr int typeMethodReturn = 2;
constexpr int typeError = 3;
constexpr int typeSignal = 4;
// libdbus reads this value as "no limit". A plain -1 would mean its own default limit instead,
// which is why busTimeout() translates negative values.
constexpr int timeoutInfinite = 0x7fffffff;

// One list feeds two expansions: the fields of Api and the dlsym lookups in loadApi(). A function
// added here is declared and resolved at once, but it also becomes required: if the installed
// library lacks it, the whole client counts as unavailable. The signatures are cast without any
// check, so each must agree with libdbus exactly.
#define GVX_DBUS_FUNCTIONS(X)                                                                           \
    X(void, dbus_error_init, (DBusError *))                                                             \
    X(void, dbus_error_free, (DBusError *))                                                             \
    X(dbus_bool_t, dbus_error_is_set, (DBusError const *))                                              \
    X(dbus_bool_t, dbus_set_error_from_message, (DBusError *, DBusMessage *))                           \
    X(dbus_bool_t, dbus_threads_init_default, ())                                                       \
    X(void, dbus_free, (void *))                                                                        \
    X(dbus_bool_t, dbus_validate_path, (char const *, DBusError *))                                     \
    X(dbus_bool_t, dbus_validate_interface, (char const *, DBusError *))                                \
    X(dbus_bool_t, dbus_validate_member, (char const *, DBusError *))                                   \
    X(dbus_bool_t, dbus_validate_bus_name, (char const *, DBusError *))                                 \
    X(dbus_bool_t, dbus_validate_utf8, (char const *, DBusError *))                                     \
    X(DBusConnection *, dbus_connection_open_private, (char const *, DBusError *))                      \
    X(void, dbus_connection_close, (DBusConnection *))                                                  \
    X(void, dbus_connection_unref, (DBusConnection *))                                                  \
    X(void, dbus_connection_set_exit_on_disconnect, (DBusConnection *, dbus_bool_t))                    \
    X(dbus_bool_t, dbus_connection_get_is_connected, (DBusConnection *))                                \
    X(dbus_bool_t, dbus_connection_get_unix_fd, (DBusConnection *, int *))                              \
    X(DBusMessage *, dbus_connection_send_with_reply_and_block,                                         \
      (DBusConnection *, DBusMessage *, int, DBusError *))                                              \
    X(dbus_bool_t, dbus_connection_send_with_reply, (DBusConnection *, DBusMessage *, DBusPendingCall **, int)) \
    X(dbus_bool_t, dbus_connection_send, (DBusConnection *, DBusMessage *, std::uint32_t *))            \
    X(void, dbus_connection_flush, (DBusConnection *))                                                  \
    X(dbus_bool_t, dbus_connection_read_write, (DBusConnection *, int))                                 \
    X(DBusMessage *, dbus_connection_pop_message, (DBusConnection *))                                   \
    X(dbus_bool_t, dbus_bus_set_unique_name, (DBusConnection *, char const *))                          \
    X(char const *, dbus_bus_get_unique_name, (DBusConnection *))                                       \
    X(void, dbus_pending_call_block, (DBusPendingCall *))                                               \
    X(DBusMessage *, dbus_pending_call_steal_reply, (DBusPendingCall *))                                \
    X(void, dbus_pending_call_unref, (DBusPendingCall *))                                               \
    X(DBusMessage *, dbus_message_new_method_call, (char const *, char const *, char const *, char const *)) \
    X(void, dbus_message_unref, (DBusMessage *))                                                        \
    X(int, dbus_message_get_type, (DBusMessage *))                                                      \
    X(char const *, dbus_message_get_interface, (DBusMessage *))                                        \
    X(char const *, dbus_message_get_member, (DBusMessage *))                                           \
    X(char const *, dbus_message_get_path, (DBusMessage *))                                             \
    X(char const *, dbus_message_get_sender, (DBusMessage *))                                           \
    X(char const *, dbus_message_get_error_name, (DBusMessage *))                                       \
    X(char const *, dbus_message_get_signature, (DBusMessage *))                                        \
    X(void, dbus_message_iter_init_append, (DBusMessage *, DBusMessageIter *))                          \
    X(dbus_bool_t, dbus_message_iter_append_basic, (DBusMessageIter *, int, void const *))              \
    X(dbus_bool_t, dbus_message_iter_append_fixed_array, (DBusMessageIter *, int, void const *, int))   \
    X(dbus_bool_t, dbus_message_iter_open_container, (DBusMessageIter *, int, char const *, DBusMessageIter *)) \
    X(dbus_bool_t, dbus_message_iter_close_container, (DBusMessageIter *, DBusMessageIter *))           \
    X(dbus_bool_t, dbus_message_iter_init, (DBusMessage *, DBusMessageIter *))                          \
    X(int, dbus_message_iter_get_arg_type, (DBusMessageIter *))                                         \
    X(void, dbus_message_iter_get_basic, (DBusMessageIter *, void *))                                   \
    X(void, dbus_message_iter_get_fixed_array, (DBusMessageIter *, void *, int *))                      \
    X(dbus_bool_t, dbus_message_iter_next, (DBusMessageIter *))                                         \
    X(void, dbus_message_iter_recurse, (DBusMessageIter *, DBusMessageIter *))                          \
    X(char *, dbus_message_iter_get_signature, (DBusMessageIter *))

// Table of function pointers named like the libdbus functions, so a call reads api->dbus_free(p).
// The pointers are null until loadApi() has resolved them.
struct Api {
#define GVX_DBUS_FIELD(ret, name, args) ret(*name) args = nullptr;
    GVX_DBUS_FUNCTIONS(GVX_DBUS_FIELD)
#undef GVX_DBUS_FIELD
};

// Makes lib() answer null as if the library were not installed. loadApi() ignores it, so objects
// made before it was set can still be released.
std::atomic<bool> hidden{false};

// Loads libdbus at most once per process and keeps the outcome, failure included: a library
// installed later is not noticed by a running process. Threads that arrive during the first call
// wait in call_once, so none sees a half-filled table.
Api const *loadApi() {
    static Api api;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        // RTLD_NOW makes an unresolvable library fail here rather than in the middle of a call;
        // RTLD_LOCAL keeps its symbols from being offered to libraries loaded later.
        void *handle = dlopen("libdbus-1.so.3", RTLD_LOCAL | RTLD_NOW);
        if (handle == nullptr) return;
        bool complete = true;
#define GVX_DBUS_RESOLVE(ret, name, args)                                             \
    api.name = reinterpret_cast<ret(*) args>(dlsym(handle, #name));                   \
    if (api.name == nullptr) complete = false;
        GVX_DBUS_FUNCTIONS(GVX_DBUS_RESOLVE)
#undef GVX_DBUS_RESOLVE
        if (!complete) {
            // All or nothing: with one function missing the library is dropped. The pointers
            // already stored would now dangle, but loaded stays false and so the table is not
            // handed out.
            dlclose(handle);
            return;
        }
        // The library may be used from several threads; since libdbus 1.7
        // this is done on its own, and it is harmless to ask again.
        api.dbus_threads_init_default();
        // Set last, after the table is complete and threading is prepared. The handle is
        // deliberately not closed on this path, since the pointers in the table must stay valid
        // until the process ends.
        loaded = true;
    });
    return loaded ? &api : nullptr;
}

// The entry point for starting new work; it respects the hidden switch. Destructors use loadApi()
// instead, because hiding the library must not leak what was created before.
Api const *lib() {
    if (hidden.load()) return nullptr;
    return loadApi();
}

// A DBusError that is always freed.
struct ErrorHolder {
    // Kept beside the error because freeing it needs the same table that initialised it.
    Api const *api;
    DBusError error;
    // libdbus expects an error to be initialised before it is passed to a function that may set
    // it, so the constructor does this before anyone can reach the field.
    explicit ErrorHolder(Api const *a) : api(a) { api->dbus_error_init(&error); }
    ~ErrorHolder() { api->dbus_error_free(&error); }
    ErrorHolder(ErrorHolder const &) = delete;
    ErrorHolder &operator=(ErrorHolder const &) = delete;
    bool isSet() const { return api->dbus_error_is_set(&error) != 0; }
    // Copies the texts into strings of the caller's own, since the originals are freed with the
    // holder. An error that is not set leaves *out untouched, so callers that need some text in
    // that case must supply one, as call() does.
    void copyTo(Error *out) const {
        if (out == nullptr || !isSet()) return;
        out->name = error.name != nullptr ? error.name : "";
        out->message = error.message != nullptr ? error.message : "";
    }
};

// For failures found on this side, without an answer from libdbus. The names follow the D-Bus
// error naming, so a caller can treat both kinds alike. A null out means the caller does not want
// the reason.
void setError(Error *out, char const *name, std::string message) {
    if (out == nullptr) return;
    out->name = name;
    out->message = std::move(message);
}

// Turns the null that libdbus returns for an absent header field into an empty string; building a
// std::string from null would be undefined.
std::string text(char const *value) { return value != nullptr ? value : ""; }

// The public classes hold void pointers, which keeps the libdbus types inside this translation
// unit; these two casts bring the type back.
DBusMessage *asMessage(void *raw) { return static_cast<DBusMessage *>(raw); }
DBusConnection *asConnection(void *raw) { return static_cast<DBusConnection *>(raw); }

// libdbus takes C strings, so a text with a NUL inside would be cut there without notice.
bool noNul(std::string const &value) { return value.find('\0') == std::string::npos; }

// Runs one of the libdbus validators. The NUL test must come first: for "ab\0cd" the validator
// would see just "ab" and accept a text that is then sent shortened. The reason for a refusal is
// dropped with the local holder.
bool checked(Api const *api, dbus_bool_t (*check)(char const *, DBusError *), std::string const &value) {
    if (!noNul(value)) return false;
    ErrorHolder error(api);
    return check(value.c_str(), &error.error) != 0;
}

// The signature of a value written by appendValue; empty for one it cannot
// write.
std::string signatureOf(Value const &value) {
    // Has one overload per alternative of Value, so adding an alternative without deciding its
    // signature does not compile. The letters must agree with what Writer::value() appends for the
    // same alternative, because dict() announces them to libdbus before the value is written.
    struct Visitor {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(std::string const &) const { return "s"; }
        std::string operator()(ObjectPath const &) const { return "o"; }
        std::string operator()(bool) const { return "b"; }
        std::string operator()(std::uint32_t) const { return "u"; }
        std::string operator()(std::int32_t) const { return "i"; }
        std::string operator()(Bytes const &) const { return "ay"; }
        std::string operator()(Strings const &) const { return "as"; }
        std::string operator()(ByteArrays const &) const { return "aay"; }
        std::string operator()(Filters const &) const { return "a(sa(us))"; }
        std::string operator()(ThemedIcon const &) const { return "(sv)"; }
    };
    return std::visit(Visitor{}, value);
}

// True when libdbus will take every text of the value.
bool writable(Api const *api, Value const &value) {
    // Validation goes through libdbus itself, so what passes here is judged by the same rules that
    // the append functions apply.
    auto utf8 = [api](std::string const &text) { return checked(api, api->dbus_validate_utf8, text); };
    if (auto s = std::get_if<std::string>(&value)) return utf8(*s);
    // An object path has a stricter grammar than plain text: "/a/b" passes, while "a/b" and "/a/"
    // do not.
    if (auto o = std::get_if<ObjectPath>(&value)) return checked(api, api->dbus_validate_path, o->value);
    auto allUtf8 = [&utf8](Strings const &list) {
        for (auto const &item : list)
            if (!utf8(item)) return false;
        return true;
    };
    if (auto list = std::get_if<Strings>(&value); list && !allUtf8(*list)) return false;
    if (auto icon = std::get_if<ThemedIcon>(&value); icon && !allUtf8(icon->names)) return false;
    if (auto filters = std::get_if<Filters>(&value)) {
        for (auto const &filter : *filters) {
            if (!utf8(filter.name)) return false;
            for (auto const &pattern : filter.patterns)
                if (!utf8(pattern.second)) return false;
        }
    }
    // What is left has no text to check. Bytes and ByteArrays may hold any byte, since D-Bus puts
    // no encoding on them, and numbers are valid as they are. Only std::monostate has an empty
    // signature, and it is refused here.
    return !signatureOf(value).empty();
}

// Checks the whole dictionary before the first entry is written, for the reason given at
// Writer::string(): one bad text in the last entry would otherwise be found with several
// containers still open.
bool writable(Api const *api, Dict const &dict) {
    for (auto const &[key, item] : dict)
        if (!checked(api, api->dbus_validate_utf8, key) || !writable(api, item)) return false;
    return true;
}

// Appends values to a message through an iterator. The value must have passed writable() first. In
// each container the close call stands before "&& ok", so it runs even after a failed append, and
// the failure is still reported.
class Writer {
public:
    explicit Writer(Api const *api) : api_(api) {}

    // Every text was checked by writable() before anything was appended: a
    // refusal in the middle of a container would leave libdbus's writer in
    // a state it aborts on.
    bool string(DBusMessageIter *iter, int type, std::string const &value) {
        // For string types libdbus wants the address of a char pointer, not the pointer itself.
        char const *pointer = value.c_str();
        return api_->dbus_message_iter_append_basic(iter, type, &pointer) != 0;
    }

    // Writes a byte array (ay) with a closing NUL that counts as part of the array: the value "/a"
    // goes out as the three bytes '/', 'a', 0. Reader::bytes() takes one such NUL off again, so a
    // value survives the round trip.
    bool bytes(DBusMessageIter *iter, Bytes const &value) {
        DBusMessageIter sub;
        if (!api_->dbus_message_iter_open_container(iter, 'a', "y", &sub)) return false;
        // A copy, because the NUL has to be an element of the array, inside the length that is
        // passed on.
        std::string withNul = value.value;
        withNul.push_back('\0');
        char const *pointer = withNul.data();
        bool ok = api_->dbus_message_iter_append_fixed_array(&sub, 'y', &pointer, static_cast<int>(withNul.size())) != 0;
        // The order matters: with ok tested first, a failed append would skip the close and leave
        // the parent iterator unusable.
        return api_->dbus_message_iter_close_container(iter, &sub) != 0 && ok;
    }

    // An empty list still writes an empty array, so the receiver sees an argument of type "as"
    // rather than none at all.
    bool strings(DBusMessageIter *iter, Strings const &list) {
        DBusMessageIter sub;
        if (!api_->dbus_message_iter_open_container(iter, 'a', "s", &sub)) return false;
        bool ok = true;
        // After the first failure nothing more is appended; the loop merely runs out so that the
        // container can be closed below.
        for (auto const &item : list) ok = ok && string(&sub, 's', item);
        return api_->dbus_message_iter_close_container(iter, &sub) != 0 && ok;
    }

    // Appends one value with the type that signatureOf() names for it. The caller has opened the
    // surrounding container, if there is one, and closes it afterwards.
    bool value(DBusMessageIter *iter, Value const &value) {
        if (auto s = std::get_if<std::string>(&value)) return string(iter, 's', *s);
        if (auto o = std::get_if<ObjectPath>(&value)) return string(iter, 'o', o->value);
        if (auto b = std::get_if<bool>(&value)) {
            // A D-Bus boolean takes 32 bits in memory while a C++ bool is usually one byte;
            // passing the address of the bool itself would make libdbus read beyond it.
            dbus_bool_t flag = *b ? 1 : 0;
            return api_->dbus_message_iter_append_basic(iter, 'b', &flag) != 0;
        }
        // The integers already have the width libdbus expects, so the pointer that get_if returned
        // is passed as it is.
        if (auto u = std::get_if<std::uint32_t>(&value)) return api_->dbus_message_iter_append_basic(iter, 'u', u) != 0;
        if (auto i = std::get_if<std::int32_t>(&value)) return api_->dbus_message_iter_append_basic(iter, 'i', i) != 0;
        if (auto y = std::get_if<Bytes>(&value)) return bytes(iter, *y);
        if (auto list = std::get_if<Strings>(&value)) return strings(iter, *list);
        if (auto icon = std::get_if<ThemedIcon>(&value)) {
            // A themed icon is a struct of a kind and a variant. For the names "a" and "b" the
            // message holds ("themed", <["a", "b"]>).
            DBusMessageIter pair, names;
            // Structs ('r') and dictionary entries ('e') are opened with a null signature, since
            // libdbus derives it from the members; arrays and variants must name their contents.
            if (!api_->dbus_message_iter_open_container(iter, 'r', nullptr, &pair)) return false;
            bool ok = string(&pair, 's', "themed");
            if (!api_->dbus_message_iter_open_container(&pair, 'v', "as", &names)) return false;
            ok = strings(&names, icon->names) && ok;
            // Containers are closed from the inside out: the variant before the struct that holds
            // it. libdbus tracks the nesting and does not accept another order.
            ok = api_->dbus_message_iter_close_container(&pair, &names) != 0 && ok;
            return api_->dbus_message_iter_close_container(iter, &pair) != 0 && ok;
        }
        if (auto list = std::get_if<ByteArrays>(&value)) {
            // Each item becomes an array of its own with its own closing NUL, so the items stay
            // separate without any separator.
            DBusMessageIter sub;
            if (!api_->dbus_message_iter_open_container(iter, 'a', "ay", &sub)) return false;
            bool ok = true;
            for (auto const &item : *list) ok = ok && bytes(&sub, item);
            return api_->dbus_message_iter_close_container(iter, &sub) != 0 && ok;
        }
        if (auto filters = std::get_if<Filters>(&value)) {
            // Three levels deep: a list of filters, each with a name and a list of pairs. A filter
            // "Images" with the single pattern (0, "*.png") is sent as [("Images", [(0,
            // "*.png")])].
            DBusMessageIter list;
            if (!api_->dbus_message_iter_open_container(iter, 'a', "(sa(us))", &list)) return false;
            bool ok = true;
            for (auto const &filter : *filters) {
                // Fresh iterators for each filter: a sub-iterator is finished once its container
                // is closed and has to be opened anew.
                DBusMessageIter entry, patterns;
                if (!api_->dbus_message_iter_open_container(&list, 'r', nullptr, &entry)) return false;
                ok = ok && string(&entry, 's', filter.name);
                if (!api_->dbus_message_iter_open_container(&entry, 'a', "(us)", &patterns)) return false;
                for (auto const &[kind, pattern] : filter.patterns) {
                    DBusMessageIter pair;
                    if (!api_->dbus_message_iter_open_container(&patterns, 'r', nullptr, &pair)) return false;
                    ok = ok && api_->dbus_message_iter_append_basic(&pair, 'u', &kind) != 0;
                    ok = ok && string(&pair, 's', pattern);
                    ok = api_->dbus_message_iter_close_container(&patterns, &pair) != 0 && ok;
                }
                ok = api_->dbus_message_iter_close_container(&entry, &patterns) != 0 && ok;
                ok = api_->dbus_message_iter_close_container(&list, &entry) != 0 && ok;
            }
            return api_->dbus_message_iter_close_container(iter, &list) != 0 && ok;
        }
        // Reached by std::monostate, which has no form on the wire. add() marks the message
        // unusable when it gets false.
        return false;
    }

    // Writes an a{sv} dictionary, the usual carrier of options in D-Bus calls. Entries go out in
    // the order of the Dict, and a repeated key is sent twice, since nothing here merges them.
    bool dict(DBusMessageIter *iter, Dict const &dict) {
        DBusMessageIter array;
        if (!api_->dbus_message_iter_open_container(iter, 'a', "{sv}", &array)) return false;
        bool ok = true;
        for (auto const &[key, item] : dict) {
            // A variant states the type of its content before the content, so the signature has to
            // be known now. It is not empty for a dictionary that writable() accepted.
            std::string signature = signatureOf(item);
            DBusMessageIter entry, variant;
            if (!api_->dbus_message_iter_open_container(&array, 'e', nullptr, &entry)) return false;
            ok = ok && string(&entry, 's', key);
            if (!api_->dbus_message_iter_open_container(&entry, 'v', signature.c_str(), &variant)) return false;
            ok = ok && value(&variant, item);
            ok = api_->dbus_message_iter_close_container(&entry, &variant) != 0 && ok;
            // The entry is closed after its variant and before the next one is opened; libdbus
            // allows one open child per container.
            ok = api_->dbus_message_iter_close_container(&array, &entry) != 0 && ok;
        }
        return api_->dbus_message_iter_close_container(iter, &array) != 0 && ok;
    }

private:
    Api const *api_;
};

// Copies values out of a received message. Results do not point into the message, so they outlive
// it. Types outside the supported set come back as std::monostate instead of failing the whole
// message.
class Reader {
public:
    explicit Reader(Api const *api) : api_(api) {}

    // Gives the full type of the argument under the iterator, such as "a{sv}", where the argument
    // type alone would say just 'a'. libdbus allocates the text, and it must go back through
    // dbus_free rather than free().
    std::string signature(DBusMessageIter *iter) {
        char *raw = api_->dbus_message_iter_get_signature(iter);
        std::string result = text(raw);
        if (raw != nullptr) api_->dbus_free(raw);
        return result;
    }

    // Valid for strings and object paths alone, because libdbus stores a char pointer for these.
    // The pointer belongs to the message, hence the copy.
    std::string basicString(DBusMessageIter *iter) {
        char const *value = nullptr;
        api_->dbus_message_iter_get_basic(iter, &value);
        return text(value);
    }

    // The reverse of Writer::bytes(): one closing NUL is removed, so the bytes '/', 'a', 0 give
    // "/a". An array sent without a NUL is taken whole, and NULs further inside are kept.
    Bytes bytes(DBusMessageIter *iter) {
        DBusMessageIter sub;
        api_->dbus_message_iter_recurse(iter, &sub);
        char const *data = nullptr;
        int length = 0;
        // An empty array has no element under the iterator, so its type is not 'y'; data then
        // stays null and the result is empty.
        if (api_->dbus_message_iter_get_arg_type(&sub) == 'y') api_->dbus_message_iter_get_fixed_array(&sub, &data, &length);
        // Built from pointer and length, because the data may contain NULs and need not end with
        // one.
        std::string value(data != nullptr ? data : "", data != nullptr ? static_cast<std::size_t>(length) : 0);
        if (!value.empty() && value.back() == '\0') value.pop_back();
        return Bytes{value};
    }

    // Reads the argument under the iterator without moving on; the caller advances it.
    Value value(DBusMessageIter *iter) {
        switch (api_->dbus_message_iter_get_arg_type(iter)) {
        case 's': return basicString(iter);
        case 'o': return ObjectPath{basicString(iter)};
        case 'b': {
            dbus_bool_t flag = 0;
            api_->dbus_message_iter_get_basic(iter, &flag);
            return flag != 0;
        }
        case 'u': {
            std::uint32_t number = 0;
            api_->dbus_message_iter_get_basic(iter, &number);
            return number;
        }
        case 'i': {
            std::int32_t number = 0;
            api_->dbus_message_iter_get_basic(iter, &number);
            return number;
        }
        // Variants are unwrapped, however deeply they are nested: a string inside a variant inside
        // another is returned as a plain string.
        case 'v': {
            DBusMessageIter sub;
            api_->dbus_message_iter_recurse(iter, &sub);
            return value(&sub);
        }
        case 'a': {
            // Arrays share the type code 'a', so the full signature decides. Byte arrays are taken
            // out first, as they are read in one block rather than element by element.
            std::string sig = signature(iter);
            if (sig == "ay") return bytes(iter);
            DBusMessageIter sub;
            api_->dbus_message_iter_recurse(iter, &sub);
            // Object paths in an array are returned as plain strings, so the difference between
            // "as" and "ao" is lost here. A single path keeps its own type.
            if (sig == "as" || sig == "ao") {
                Strings list;
                // Type 0 is libdbus's mark for the end of a container; an empty array starts with
                // it and gives an empty list.
                while (api_->dbus_message_iter_get_arg_type(&sub) != 0) {
                    list.push_back(basicString(&sub));
                    api_->dbus_message_iter_next(&sub);
                }
                return list;
            }
            if (sig == "aay") {
                ByteArrays list;
                while (api_->dbus_message_iter_get_arg_type(&sub) != 0) {
                    list.push_back(bytes(&sub));
                    api_->dbus_message_iter_next(&sub);
                }
                return list;
            }
            // Includes a dictionary nested inside a variant: it is reported as an empty value,
            // since just the top-level a{sv} arguments are read as Dict, by Message::arguments().
            return std::monostate{};
        }
        default: return std::monostate{};
        }
    }

    // Expects the iterator on an a{sv} argument, which Message::arguments() has checked. Order and
    // repeated keys are kept as received.
    Dict dict(DBusMessageIter *iter) {
        Dict result;
        DBusMessageIter array;
        api_->dbus_message_iter_recurse(iter, &array);
        while (api_->dbus_message_iter_get_arg_type(&array) == 'e') {
            DBusMessageIter entry;
            api_->dbus_message_iter_recurse(&array, &entry);
            // An entry holds exactly a key and a value, so one step forward reaches the variant,
            // which value() unwraps.
            std::string key = basicString(&entry);
            api_->dbus_message_iter_next(&entry);
            result.emplace_back(std::move(key), value(&entry));
            api_->dbus_message_iter_next(&array);
        }
        return result;
    }

private:
    Api const *api_;
};

// For the functions that take a libdbus timeout: negative means without limit here, but "use the
// default" there. Zero and above pass through unchanged.
int busTimeout(int timeoutMs) { return timeoutMs < 0 ? timeoutInfinite : timeoutMs; }

// A steady clock, so that setting the system time during a wait neither shortens nor lengthens it.
long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// True says that the library could be loaded, not that a bus is running. The first call may load
// it.
bool available() { return lib() != nullptr; }

void hideLibraryForTests(bool hide) { hidden.store(hide); }

// Also false when libdbus is not available, as there is then nothing to check with; a caller
// cannot tell this from an invalid text.
bool validUtf8(std::string const &text) {
    Api const *api = lib();
    return api != nullptr && checked(api, api->dbus_validate_utf8, text);
}

bool validObjectPath(std::string const &path) {
    Api const *api = lib();
    return api != nullptr && checked(api, api->dbus_validate_path, path);
}

// A linear search in which the first entry wins if a key occurs twice. The pointer refers into
// dict and is good only as long as that dictionary is neither changed nor destroyed; a temporary
// must not be passed.
Value const *find(Dict const &dict, std::string const &key) {
    for (auto const &entry : dict)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

// ---- Message

Message::~Message() {
    // Goes through loadApi(), so the reference is given back even if the library has been hidden
    // in the meantime.
    if (raw_ != nullptr) {
        if (Api const *api = loadApi()) api->dbus_message_unref(asMessage(raw_));
    }
}

// The source is left without a raw message, so its destructor releases nothing and the reference
// is dropped exactly once.
Message::Message(Message &&other) noexcept : raw_(other.raw_), usable_(other.usable_) { other.raw_ = nullptr; }

Message &Message::operator=(Message &&other) noexcept {
    if (this != &other) {
        // The former content moves into old, which releases it at the end of this block, after the
        // new pointer is in place.
        Message old(std::move(*this));
        raw_ = other.raw_;
        usable_ = other.usable_;
        other.raw_ = nullptr;
    }
    return *this;
}

// Takes over the one reference that the caller holds, without adding another. Null is allowed and
// gives an empty message, which lets callers pass a libdbus result straight in.
Message Message::adopt(void *raw) {
    Message message;
    message.raw_ = raw;
    return message;
}

Message Message::methodCall(std::string const &destination, std::string const &path, std::string const &interface,
                            std::string const &member) {
    Api const *api = lib();
    if (api == nullptr) return {};
    // All four names are checked beforehand because libdbus regards bad ones as a programming
    // error in the caller, not as a normal failure. The result is an empty message, which call()
    // reports as InvalidArgs.
    if (!checked(api, api->dbus_validate_bus_name, destination) || !checked(api, api->dbus_validate_path, path) ||
        !checked(api, api->dbus_validate_interface, interface) || !checked(api, api->dbus_validate_member, member))
        return {};
    return adopt(api->dbus_message_new_method_call(destination.c_str(), path.c_str(), interface.c_str(), member.c_str()));
}

// Appends one argument at the end, so the order of the add() calls is the order of the arguments.
// A failure is remembered in usable_, and later add() calls do nothing; a chain of them can
// therefore go unchecked until the message is sent.
Message &Message::add(Value const &value) {
    Api const *api = lib();
    if (api == nullptr || raw_ == nullptr || !usable_) {
        usable_ = false;
        return *this;
    }
    DBusMessageIter iter;
    api->dbus_message_iter_init_append(asMessage(raw_), &iter);
    // writable() has to run first: the || keeps Writer from touching the message when a text is
    // bad. Even then the message stays unusable, as it would lack an argument that the receiver
    // expects.
    if (!writable(api, value) || !Writer(api).value(&iter, value)) usable_ = false;
    return *this;
}

Message &Message::add(Dict const &dict) {
    Api const *api = lib();
    if (api == nullptr || raw_ == nullptr || !usable_) {
        usable_ = false;
        return *this;
    }
    // Appends the whole dictionary as one argument. An empty Dict still adds an empty a{sv}, which
    // keeps the argument count right for methods that require options.
    DBusMessageIter iter;
    api->dbus_message_iter_init_append(asMessage(raw_), &iter);
    if (!writable(api, dict) || !Writer(api).dict(&iter, dict)) usable_ = false;
    return *this;
}

// An empty message and an unknown type both give "", so SignalMatch::matches() rejects an empty
// message without a test of its own.
std::string Message::kind() const {
    Api const *api = lib();
    if (api == nullptr || raw_ == nullptr) return "";
    switch (api->dbus_message_get_type(asMessage(raw_))) {
    case typeMethodCall: return "method_call";
    case typeMethodReturn: return "method_return";
    case typeError: return "error";
    case typeSignal: return "signal";
    default: return "";
    }
}

// The header getters differ just in the libdbus function they ask. Each gives "" for an empty
// message, for a field that the message does not carry, and while the library is hidden.
#define GVX_DBUS_GETTER(method, function)                                  \
    std::string Message::method() const {                                  \
        Api const *api = lib();                                            \
        if (api == nullptr || raw_ == nullptr) return "";                  \
        return text(api->function(asMessage(raw_)));                       \
    }
GVX_DBUS_GETTER(interface, dbus_message_get_interface)
GVX_DBUS_GETTER(member, dbus_message_get_member)
GVX_DBUS_GETTER(path, dbus_message_get_path)
GVX_DBUS_GETTER(sender, dbus_message_get_sender)
GVX_DBUS_GETTER(errorName, dbus_message_get_error_name)
GVX_DBUS_GETTER(signature, dbus_message_get_signature)
#undef GVX_DBUS_GETTER

std::vector<Message::Argument> Message::arguments() const {
    std::vector<Argument> result;
    Api const *api = lib();
    if (api == nullptr || raw_ == nullptr) return result;
    DBusMessageIter iter;
    // False means that the message has no arguments. The loop below reads before it advances, so
    // it needs at least one.
    if (!api->dbus_message_iter_init(asMessage(raw_), &iter)) return result;
    Reader reader(api);
    do {
        Argument argument;
        // Only this exact signature is read as a dictionary; the other arguments go through
        // value(), and those it does not support still take a place in the result, so the indexes
        // match the positions in the message.
        if (reader.signature(&iter) == "a{sv}") {
            argument.isDict = true;
            argument.dict = reader.dict(&iter);
        } else {
            argument.value = reader.value(&iter);
        }
        result.push_back(std::move(argument));
    } while (api->dbus_message_iter_next(&iter));
    return result;
}

// ---- SignalMatch

std::string SignalMatch::rule() const {
    // Names and paths cannot hold an apostrophe, so no quoting is needed;
    // a field that does is left out (and matches() still filters).
    std::string rule = "type='signal'";
    // An empty field puts no condition into the rule. With member "Response" and path "/a" and
    // nothing else, the rule is type='signal',member='Response',path='/a'.
    auto field = [&rule](char const *key, std::string const &value) {
        if (value.empty() || value.find('\'') != std::string::npos) return;
        rule += ",";
        rule += key;
        rule += "='" + value + "'";
    };
    field("sender", sender);
    field("interface", interface);
    field("member", member);
    field("path", path);
    return rule;
}

// Needed besides the rule, because one connection may have several rules and its queue holds the
// signals of all of them. Empty fields accept anything; the others must be equal.
bool SignalMatch::matches(Message const &message) const {
    if (message.kind() != "signal") return false;
    // A sender given as a well-known name is checked by the bus through the
    // rule; only a unique name can be compared here.
    if (!sender.empty() && sender[0] == ':' && message.sender() != sender) return false;
    if (!interface.empty() && message.interface() != interface) return false;
    if (!member.empty() && message.member() != member) return false;
    if (!path.empty() && message.path() != path) return false;
    return true;
}

// ---- PendingCall

PendingCall::~PendingCall() {
    // Released through loadApi() as in ~Message(), so a hidden library does not leak the call.
    if (raw_ != nullptr) {
        if (Api const *api = loadApi()) api->dbus_pending_call_unref(static_cast<DBusPendingCall *>(raw_));
    }
}

PendingCall::PendingCall(PendingCall &&other) noexcept : raw_(other.raw_) { other.raw_ = nullptr; }

PendingCall &PendingCall::operator=(PendingCall &&other) noexcept {
    if (this != &other) {
        // Holds the former call until the end of the block, which then releases it.
        PendingCall old(std::move(*this));
        raw_ = other.raw_;
        other.raw_ = nullptr;
    }
    return *this;
}

// Blocks until the reply is there or the limit given to start() runs out; it has no limit of its
// own. An error reply is turned into *error and an empty message, so a message that is returned is
// a real answer.
Message PendingCall::wait(Error *error) {
    Api const *api = lib();
    if (api == nullptr || raw_ == nullptr) {
        setError(error, "org.freedesktop.DBus.Error.Disconnected", "no call");
        return {};
    }
    auto *pending = static_cast<DBusPendingCall *>(raw_);
    api->dbus_pending_call_block(pending);
    // Stealing transfers the reply's reference to us, and adopt() takes it over without adding
    // one.
    Message reply = Message::adopt(api->dbus_pending_call_steal_reply(pending));
    if (!reply.raw()) {
        setError(error, "org.freedesktop.DBus.Error.NoReply", "no reply");
        return {};
    }
    ErrorHolder holder(api);
    // Answers true just for a reply of type error, and then copies its name and text into the
    // holder.
    if (api->dbus_set_error_from_message(&holder.error, asMessage(reply.raw()))) {
        holder.copyTo(error);
        return {};
    }
    return reply;
}

// ---- Connection

Connection::~Connection() {
    if (raw_ == nullptr) return;
    // A child's copy is left alone: closing it would shut the socket the
    // parent still uses, and libdbus refuses to drop a private connection
    // that was not closed.
    if (pid_ != getpid()) return;
    if (Api const *api = loadApi()) {
        api->dbus_connection_close(asConnection(raw_));
        api->dbus_connection_unref(asConnection(raw_));
    }
}

// The process id moves along with the pointer, since it tells which process may close the socket.
Connection::Connection(Connection &&other) noexcept : raw_(other.raw_), pid_(other.pid_) { other.raw_ = nullptr; }

Connection &Connection::operator=(Connection &&other) noexcept {
    if (this != &other) {
        // The former connection is closed by the destructor of old, under that connection's own
        // process id, so the rule about forked children holds here too.
        Connection old(std::move(*this));
        raw_ = other.raw_;
        pid_ = other.pid_;
        other.raw_ = nullptr;
    }
    return *this;
}

// The test that the other methods make first. The process id rules out a connection inherited by
// fork(): parent and child would otherwise mix their bytes on one socket.
bool Connection::usable() const { return raw_ != nullptr && pid_ == getpid() && lib() != nullptr; }

Connection::operator bool() const {
    return usable() && lib()->dbus_connection_get_is_connected(asConnection(raw_)) != 0;
}

// Finds the bus without starting one; "" means there is none. DBUS_SESSION_BUS_ADDRESS decides if
// it is set, even to an empty text; otherwise the socket "bus" in XDG_RUNTIME_DIR is tried.
std::string Connection::sessionAddress() {
    // Set but empty, the variable says there is no bus.
    if (char const *address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        // An autolaunch address makes libdbus start dbus-launch.
        if (std::strstr(address, "autolaunch:") != nullptr) return "";
        return address;
    }
    char const *runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative path would depend on the current directory of the host program, so it is not
    // accepted.
    if (runtime == nullptr || *runtime != '/') return "";
    std::string path = std::string(runtime) + "/bus";
    struct stat info {};
    // The path must exist, be a socket and belong to the user of this process; a plain file or
    // another user's socket counts as no bus.
    if (stat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != getuid()) return "";
    // The value escaped as D-Bus addresses escape theirs (without loading
    // libdbus for it: a machine without a bus never loads it).
    std::string result = "unix:path=";
    // The unsigned type matters for isalnum(), which is undefined for negative values.
    // /run/user/1000/bus stays as it is, while a space in the path becomes %20.
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("-_/.*", c) != nullptr) {
            result += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the closing NUL.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02x", c);
            result += hex;
        }
    }
    return result;
}

// The usual way in: finds the address, then opens it. Without an address it fails before libdbus
// is loaded.
Connection Connection::session(int timeoutMs, Error *error) {
    std::string address = sessionAddress();
    if (address.empty()) {
        setError(error, "org.freedesktop.DBus.Error.NoServer", "no session bus address");
        return {};
    }
    return open(address, timeoutMs, error);
}

// Connects, then registers with Hello, which a bus requires before other calls. timeoutMs limits
// the wait for the Hello reply; opening the socket takes no limit. On failure an empty Connection
// is returned.
Connection Connection::open(std::string const &address, int timeoutMs, Error *error) {
    Api const *api = lib();
    if (api == nullptr) {
        setError(error, "org.freedesktop.DBus.Error.NotSupported", "libdbus-1.so.3 is not available");
        return {};
    }
    if (address.empty() || !noNul(address)) {
        setError(error, "org.freedesktop.DBus.Error.BadAddress", "empty address");
        return {};
    }
    ErrorHolder holder(api);
    // A private connection is not shared with other users of libdbus in the process, so closing it
    // in the destructor cuts off nobody else.
    DBusConnection *raw = api->dbus_connection_open_private(address.c_str(), &holder.error);
    if (raw == nullptr) {
        holder.copyTo(error);
        return {};
    }
    Connection connection;
    connection.raw_ = raw;
    // Must be set before the Hello below, because call() goes through usable(), which compares it.
    // From here on an early return closes the socket through the destructor.
    connection.pid_ = getpid();
    // Keeps libdbus from ending the whole process when the bus goes away; wait() reports that as
    // Closed instead.
    api->dbus_connection_set_exit_on_disconnect(raw, 0);
    // Hello by hand rather than dbus_bus_register, whose wait has no limit
    // the caller can set (a bus that accepts and never answers would hold
    // the dialog for libdbus's 25 s).
    Message hello = Message::methodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello");
    Message reply = connection.call(hello, timeoutMs, error);
    if (!reply.raw()) return {};
    auto arguments = reply.arguments();
    auto *name = arguments.empty() ? nullptr : std::get_if<std::string>(&arguments[0].value);
    // dbus_bus_register would have stored the name itself. After a Hello by hand libdbus has to be
    // told, or uniqueName() would stay empty.
    if (name == nullptr || !api->dbus_bus_set_unique_name(raw, name->c_str())) {
        setError(error, "org.freedesktop.DBus.Error.Failed", "the bus gave no name");
        return {};
    }
    return connection;
}

// The name that the bus gave in reply to Hello, such as ":1.42". Empty when the connection is not
// usable.
std::string Connection::uniqueName() const {
    if (!usable()) return "";
    return text(lib()->dbus_bus_get_unique_name(asConnection(raw_)));
}

// The descriptor stays the property of libdbus: it may be polled but not closed. -1 when there is
// none, a value that poll() ignores.
int Connection::descriptor() const {
    int fd = -1;
    if (!usable() || !lib()->dbus_connection_get_unix_fd(asConnection(raw_), &fd)) return -1;
    return fd;
}

// Sends and blocks until the reply, an error or the limit; a negative limit waits without end.
// Signals that arrive meanwhile stay queued in the connection and are found by a later wait(). An
// error reply gives an empty message with *error filled.
Message Connection::call(Message const &message, int timeoutMs, Error *error) const {
    if (!usable()) {
        setError(error, "org.freedesktop.DBus.Error.Disconnected", "no connection");
        return {};
    }
    if (!message) {
        setError(error, "org.freedesktop.DBus.Error.InvalidArgs", "the message could not be built");
        return {};
    }
    Api const *api = lib();
    ErrorHolder holder(api);
    DBusMessage *reply = api->dbus_connection_send_with_reply_and_block(asConnection(raw_), asMessage(message.raw()),
                                                                        busTimeout(timeoutMs), &holder.error);
    if (reply == nullptr) {
        // The holder's text is preferred; the fixed one makes sure that a failure does not reach
        // the caller without a reason.
        if (holder.isSet())
            holder.copyTo(error);
        else
            setError(error, "org.freedesktop.DBus.Error.Failed", "no reply");
        return {};
    }
    return Message::adopt(reply);
}

// Sends without waiting, so the caller can do other work and fetch the reply with
// PendingCall::wait(). The limit is fixed here, when the call starts. Failures are not reported at
// once: the empty PendingCall answers them as Disconnected in its wait().
PendingCall Connection::start(Message const &message, int timeoutMs) const {
    PendingCall pending;
    if (!usable() || !message) return pending;
    // libdbus can report success and still leave this null when the connection is already closed;
    // wait() treats that like a call that was not sent.
    DBusPendingCall *raw = nullptr;
    if (lib()->dbus_connection_send_with_reply(asConnection(raw_), asMessage(message.raw()), &raw,
                                               busTimeout(timeoutMs)))
        pending.raw_ = raw;
    return pending;
}

// For messages whose reply does not matter. True says that the message was queued and flushed, not
// that someone received or accepted it.
bool Connection::send(Message const &message) const {
    if (!usable() || !message) return false;
    if (!lib()->dbus_connection_send(asConnection(raw_), asMessage(message.raw()), nullptr)) return false;
    // Without the flush the message could stay in the outgoing queue until the next use of the
    // connection, which may not come.
    lib()->dbus_connection_flush(asConnection(raw_));
    return true;
}

// Waits for the bus to confirm, so once this returns true, a matching signal emitted afterwards
// will be delivered. Call it before the request that causes the signal, or a quick answer may be
// missed.
bool Connection::addMatch(SignalMatch const &match, Error *error) const {
    // AddMatch as a call of our own, so its wait has our limit.
    Message message = Message::methodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                          "AddMatch");
    message.add(match.rule());
    // At most 5000 ms; the reply has no content, so its mere presence is the success.
    return call(message, 5000, error).raw() != nullptr;
}

bool Connection::removeMatch(SignalMatch const &match) const {
    Message message = Message::methodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                          "RemoveMatch");
    // The bus identifies a rule by its content, so match must have the same fields as in
    // addMatch().
    message.add(match.rule());
    // The reply is not awaited. It arrives in the queue later, where wait() drops it because it is
    // not a signal.
    return send(message);
}

// Waits for the first signal that satisfies match. Messages that do not match are taken off the
// queue and lost, so two waits for different signals cannot follow each other on one connection
// without risk of missing one. A signal already queued is returned ahead of a stop descriptor that
// is ready.
WaitResult Connection::wait(SignalMatch const &match, int timeoutMs, Message *out,
                            std::initializer_list<int> stopDescriptors) const {
    if (!usable()) return WaitResult::Closed;
    Api const *api = lib();
    DBusConnection *connection = asConnection(raw_);
    // Fixed once, so that unrelated traffic cannot prolong the wait. With 500 ms at clock 1000 the
    // deadline is 1500; a wakeup at 1200 leaves 300 for the next round.
    long long deadline = timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
    // The connection's socket first, then each stop descriptor.
    std::vector<struct pollfd> stops{{descriptor(), POLLIN, 0}};
    for (int fd : stopDescriptors)
        if (fd >= 0) stops.push_back({fd, POLLIN, 0});
    for (;;) {
        // The queue is emptied before any waiting: messages read earlier, for example during
        // call(), no longer make the socket readable, and polling first could sleep although the
        // signal is already here.
        while (DBusMessage *raw = api->dbus_connection_pop_message(connection)) {
            Message message = Message::adopt(raw);
            // libdbus itself creates this signal when the connection is lost; it does not come
            // from the bus. It is tested before the match, so even a match with all fields empty
            // does not return it as a signal.
            if (message.kind() == "signal" && message.interface() == "org.freedesktop.DBus.Local" &&
                message.member() == "Disconnected")
                return WaitResult::Closed;
            if (match.matches(message)) {
                // out may be null when the caller needs to know just that the signal came; it is
                // consumed all the same.
                if (out != nullptr) *out = std::move(message);
                return WaitResult::Message;
            }
        }
        if (!api->dbus_connection_get_is_connected(connection)) return WaitResult::Closed;
        int remaining = -1;
        if (deadline >= 0) {
            long long left = deadline - nowMs();
            // Comes after the queue was emptied, so a timeout of 0 still returns a signal that is
            // already queued, but does not read the socket.
            if (left <= 0) return WaitResult::Timeout;
            remaining = left > INT_MAX ? INT_MAX : static_cast<int>(left);
        }
        // Without stop descriptors libdbus can do the waiting itself. It reads what arrives into
        // the queue, and the next round looks at it.
        if (stops.size() == 1) {
            if (!api->dbus_connection_read_write(connection, remaining < 0 ? -1 : remaining)) return WaitResult::Closed;
            continue;
        }
        // The poll below watches for input only, so outgoing messages must be written first;
        // otherwise we could wait for the answer to a request that is still in our own queue.
        api->dbus_connection_flush(connection);
        int ready = poll(stops.data(), stops.size(), remaining);
        // An interrupting signal handler does not end the wait: the loop goes round again with the
        // time that is left.
        if (ready < 0 && errno != EINTR) return WaitResult::Closed;
        // Starts at 1, since entry 0 is the bus socket, which is read below. A hang-up counts as a
        // stop too, so closing the other end of a pipe is enough to end the wait.
        for (std::size_t i = 1; ready > 0 && i < stops.size(); ++i)
            if ((stops[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) return WaitResult::Stopped;
        // Takes in what is there without waiting; the waiting was done by poll(). This also runs
        // after an interrupted poll, where it usually finds nothing.
        if (!api->dbus_connection_read_write(connection, 0)) return WaitResult::Closed;
    }
}

// False both for a name without an owner and for a failed call; *error tells them apart. A failed
// call gives an empty reply, whose arguments() is empty, so no test of its own is needed.
bool Connection::nameHasOwner(std::string const &name, int timeoutMs, Error *error) const {
    Message message = Message::methodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                          "NameHasOwner");
    message.add(name);
    Message reply = call(message, timeoutMs, error);
    auto arguments = reply.arguments();
    auto *owned = arguments.empty() ? nullptr : std::get_if<bool>(&arguments[0].value);
    return owned != nullptr && *owned;
}

// Resolves a well-known name to the unique name of the connection that owns it now. The result
// suits SignalMatch::sender, where matches() can compare only unique names. "" when the name has
// no owner, which the bus reports as an error, or when the call fails.
std::string Connection::nameOwner(std::string const &name, int timeoutMs, Error *error) const {
    Message message = Message::methodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                          "GetNameOwner");
    message.add(name);
    Message reply = call(message, timeoutMs, error);
    auto arguments = reply.arguments();
    auto *owner = arguments.empty() ? nullptr : std::get_if<std::string>(&arguments[0].value);
    return owner != nullptr ? *owner : "";
}

}  // namespace gvx::dbus
