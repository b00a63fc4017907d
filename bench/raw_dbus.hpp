// The baseline of the portal benchmark: the same FileChooser round trip
// written straight on libdbus-1 (loaded at run time, as the library loads
// it), with nothing around it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rawdbus {

// A private connection to the session bus (DBUS_SESSION_BUS_ADDRESS, else
// $XDG_RUNTIME_DIR/bus when that socket exists; never an auto-launched
// bus), closed by the destructor.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(Connection const &) = delete;
    Connection &operator=(Connection const &) = delete;

    bool open() const { return conn_ != nullptr; }
    // Why it is not open, or why the last call failed (a D-Bus error name).
    std::string const &error() const { return error_; }
    std::string uniqueName() const;
    void *raw() const { return conn_; }
    void setError(std::string text) { error_ = std::move(text); }

private:
    void *conn_ = nullptr;
    std::string error_;
};

// The value of one a{sv} entry the portal calls take.
struct Option {
    enum class Kind { Text, Bool, Bytes, Filters } kind;
    std::string key;
    std::string text;  // Text; Bytes (a NUL is appended)
    bool flag = false;
    // Filters: a(sa(us)): (description, [(0, glob)...]) each.
    std::vector<std::pair<std::string, std::vector<std::string>>> filters;

    static Option ofText(std::string key, std::string text) {
        Option o{Kind::Text, std::move(key), std::move(text), false, {}};
        return o;
    }
    static Option ofBool(std::string key, bool flag) {
        Option o{Kind::Bool, std::move(key), {}, flag, {}};
        return o;
    }
};

// Properties.Get(interface, property) of an unsigned integer; nothing
// (and conn.error() set) on an error, a time-out or another type.
std::optional<std::uint32_t> getUintProperty(Connection &conn, char const *service, char const *path,
                                             char const *interface, char const *property, int timeoutMs);

// A call of `method(s parent, s title, a{sv} options)` that returns an
// object path (the portal's request handle).
std::optional<std::string> callForHandle(Connection &conn, char const *service, char const *path,
                                         char const *interface, char const *method, std::string const &parent,
                                         std::string const &title, std::vector<Option> const &options,
                                         int timeoutMs);

bool addMatch(Connection &conn, std::string const &rule);

// The Response(u code, a{sv} results) signal of a request: the code and
// the "uris" entry.
struct Response {
    std::uint32_t code = 2;
    std::vector<std::string> uris;
};

// Waits up to `timeoutMs` for the Response signal on any of `paths`;
// nothing when it did not come in that time or the connection ended (then
// `ended` is set).
std::optional<Response> waitResponse(Connection &conn, std::vector<std::string> const &paths, int timeoutMs,
                                     bool &ended);

// Sends Request.Close to `path` without waiting for its reply.
void closeRequest(Connection &conn, char const *service, std::string const &path);

}  // namespace rawdbus
