// The D-Bus client against a real dbus-daemon on a private bus, with the
// stand-in service of the test kit on the other end.
#include "core/dbus.hpp"
#include "support/private_bus.hpp"
#include "support/scenario.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace testkit;
namespace dbus = gvx::dbus;

namespace {

// The well-known bus name given to startService and the destination of callOf; both must use the
// same one, or the calls end in ServiceUnknown.
constexpr char kService[] = "org.example.Standin";

// Points DBUS_SESSION_BUS_ADDRESS at the private daemon, so that Connection::session inside the
// scenario reaches it and not the session bus of whoever runs the tests.
Scenario on(PrivateBus const &bus) {
    Scenario sc;
    sc.env["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    return sc;
}

dbus::Message callOf(char const *member) {
    return dbus::Message::methodCall(kService, "/org/example/Standin", "org.example.Standin", member);
}

// Taken from the steady clock, so a change of the wall clock during a wait cannot falsify the
// limits checked with it. The cast drops the fraction: 299.9 ms counts as 299.
long long msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// The record of the latest call, parsed into an object whose "signature" and "args" the tests
// read. An empty record gives a null JSON value, because back() on an empty list is undefined.
nlohmann::json lastCall(PrivateBus const &bus) {
    auto const calls = bus.recordedCalls();
    return calls.empty() ? nlohmann::json() : nlohmann::json::parse(calls.back());
}

// Texts that a quoting fault, a length cut or a lost byte would change.
std::string const kHostile = "a'b\"c\\d $(x) `y` <b>&amp;</b>\n\t\xc3\xa9\xe2\x82\xac end";

}  // namespace

// What the client writes arrives as written (the service's own record) and
// what it reads back is the same value.
TEST(DbusClient, EveryValueTypeGoesAndComesBack) {
    // The bus belongs to the test body and outlives the scenario, so the service's record can
    // still be read once the scenario has returned.
    PrivateBus bus;
    bus.startService(kService);
    // The scenario reports through one string. An early return names the step that failed, and
    // that text then shows up in the failed comparison of o.value.
    Outcome const o = runScenario(on(bus), [] {
        dbus::Connection c = dbus::Connection::session(2000);
        if (!c) return std::string("no connection");
        dbus::Message m = callOf("Echo");
        // The order of these add calls fixes both the signature and the indexes 0 to 8 used below.
        // 4000000000 is above the largest signed 32-bit number, 2147483647, so a value passed
        // through a signed type would come back as -294967296.
        m.add(kHostile)
            .add(dbus::ObjectPath{"/a/b_1"})
            .add(std::uint32_t{4000000000u})
            .add(std::int32_t{-7})
            .add(true)
            .add(dbus::Strings{"x", "", kHostile})
            .add(dbus::Bytes{"/tmp/b c"})
            .add(dbus::Dict{{"s", std::string("v")},
                            {"b", false},
                            {"u", std::uint32_t{3}},
                            {"y", dbus::Bytes{"/p"}},
                            {"as", dbus::Strings{"q"}}})
            .add(dbus::ByteArrays{dbus::Bytes{"/one"}, dbus::Bytes{""}});
        dbus::Error error;
        dbus::Message reply = c.call(m, 2000, &error);
        if (!reply) return "error " + error.name;
        auto const a = reply.arguments();
        // The indexing below is unchecked, so a reply of another length has to end here.
        if (a.size() != 9) return std::string("arguments: ") + std::to_string(a.size());
        std::string out;
        // A mismatch adds a question mark instead of the text itself, which keeps the awkward
        // bytes out of the compared string.
        out += std::get<std::string>(a[0].value) == kHostile ? "s " : "s? ";
        out += std::get<dbus::ObjectPath>(a[1].value).value + " ";
        out += std::to_string(std::get<std::uint32_t>(a[2].value)) + " ";
        out += std::to_string(std::get<std::int32_t>(a[3].value)) + " ";
        out += std::get<bool>(a[4].value) ? "true " : "false ";
        auto const &list = std::get<dbus::Strings>(a[5].value);
        out += list.size() == 3 && list[0] == "x" && list[1].empty() && list[2] == kHostile ? "as " : "as? ";
        out += std::get<dbus::Bytes>(a[6].value).value + "|";
        // A dictionary comes back in the argument's own dict member, marked by isDict, and not in
        // value like the other arguments.
        if (!a[7].isDict) return out + " not a dict";
        dbus::Dict const &d = a[7].dict;
        // find gives a pointer to the value, or nullptr for a key that is not there. The keys
        // dereferenced here were all sent above; the key "missing" tests the nullptr.
        out += std::get<std::string>(*dbus::find(d, "s")) + ",";
        out += std::get<bool>(*dbus::find(d, "b")) ? "true," : "false,";
        out += std::to_string(std::get<std::uint32_t>(*dbus::find(d, "u"))) + ",";
        out += std::get<dbus::Bytes>(*dbus::find(d, "y")).value + ",";
        out += std::get<dbus::Strings>(*dbus::find(d, "as")).at(0) + ",";
        out += dbus::find(d, "missing") == nullptr ? "none " : "found ";
        auto const &arrays = std::get<dbus::ByteArrays>(a[8].value);
        // The second path is empty, so nothing follows the plus sign and the expected text ends in
        // "/one+".
        out += arrays.size() == 2 ? arrays[0].value + "+" + arrays[1].value : "aay?";
        return out;
    });
    EXPECT_EQ(o.value, "s /a/b_1 4000000000 -7 true as /tmp/b c|v,false,3,/p,q,none /one+") << o.describe();
    nlohmann::json const call = lastCall(bus);
    // Read in the order of the add calls: s, o, u, i, b, as, ay, a{sv}, aay.
    EXPECT_EQ(call["signature"], "souibasaya{sv}aay");
    EXPECT_EQ(call["args"][0], kHostile);
    // Byte paths go with their terminating NUL.
    EXPECT_EQ(call["args"][6], nlohmann::json({'/', 't', 'm', 'p', '/', 'b', ' ', 'c', 0}));
    EXPECT_EQ(call["args"][7]["y"], nlohmann::json({'/', 'p', 0}));
    // 47, 111, 110, 101 are the bytes of "/one". The empty path still has its NUL, so it arrives
    // as [0] and not as an empty array.
    EXPECT_EQ(call["args"][8], nlohmann::json::parse("[[47, 111, 110, 101, 0], [0]]"));
}

TEST(DbusClient, FiltersArriveAsTheirStructures) {
    PrivateBus bus;
    bus.startService(kService);
    Outcome const o = runScenario(on(bus), [] {
        dbus::Connection c = dbus::Connection::session(2000);
        dbus::Message m = callOf("Store");
        // A filter is a name with a list of number and text pairs. The one named "None" has an
        // empty list, which must still be written as an array with its element type.
        dbus::Filters const filters{{"Text files", {{0, "*.txt"}, {1, "text/plain"}}}, {"None", {}}};
        // The same filters go twice: as an argument of their own, and as a dictionary value, which
        // D-Bus wraps in a variant.
        m.add(filters).add(dbus::Dict{{"filters", filters}});
        return c.call(m, 2000) ? std::string("ok") : std::string("failed");
    });
    EXPECT_EQ(o.value, "ok") << o.describe();
    nlohmann::json const call = lastCall(bus);
    // The signature shows the structure of the first argument only; inside the dictionary it is
    // hidden behind the v. That is why the contents of both are compared below.
    EXPECT_EQ(call["signature"], "a(sa(us))a{sv}");
    auto const expected = nlohmann::json::parse(R"([["Text files", [[0, "*.txt"], [1, "text/plain"]]], ["None", []]])");
    EXPECT_EQ(call["args"][0], expected);
    EXPECT_EQ(call["args"][1]["filters"], expected);
}

// libdbus aborts the process on a malformed text; the client refuses the
// message instead, and nothing is sent.
TEST(DbusClient, MalformedTextsMakeTheCallFailNotTheProcess) {
    // The literal "a\xff" "b" is split because a hex escape takes in all hex digits that follow
    // it, the b included. The length 3 beside "a\0b" keeps the string from ending at its NUL.
    struct Case {
        char const *name;
        dbus::Value value;
    } const cases[] = {
        {"invalid UTF-8", std::string("a\xff" "b")},
        {"lone continuation byte in a list", dbus::Strings{"ok", "\x80"}},
        {"embedded NUL", std::string("a\0b", 3)},
        {"object path with a dot", dbus::ObjectPath{"/a.b"}},
        {"relative object path", dbus::ObjectPath{"a"}},
        {"invalid UTF-8 in a filter", dbus::Filters{{"\xc3", {}}}},
    };
    PrivateBus bus;
    bus.startService(kService);
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        dbus::Value const value = c.value;
        Outcome const o = runScenario(on(bus), [&] {
            dbus::Connection conn = dbus::Connection::session(2000);
            dbus::Message m = callOf("Store");
            m.add(value);
            // A refused value must leave the message false. The call is then made with it all the
            // same, to see that it returns the error and does not reach libdbus with a bad
            // message.
            if (m) return std::string("message usable");
            dbus::Error error;
            return conn.call(m, 2000, &error) ? std::string("sent") : error.name;
        });
        EXPECT_EQ(o.value, "org.freedesktop.DBus.Error.InvalidArgs") << o.describe();
    }
    // The cases share one bus, so this single look at the record covers them all: a Store sent by
    // any of them would be in it.
    EXPECT_TRUE(bus.recordedCalls().empty());
    Outcome const names = runScenario(on(bus), [] {
        // The first four calls each have one bad part: a space in the destination, a slash at the
        // end of the path, an interface without a dot, a member that starts with a digit. The
        // fifth is well formed and shows that the check does not refuse everything, hence "00001".
        return std::string(dbus::Message::methodCall("bad name", "/p", "a.b", "M") ? "1" : "0") +
               (dbus::Message::methodCall("a.b", "/p/", "a.b", "M") ? "1" : "0") +
               (dbus::Message::methodCall("a.b", "/p", "nodot", "M") ? "1" : "0") +
               (dbus::Message::methodCall("a.b", "/p", "a.b", "1M") ? "1" : "0") +
               (dbus::Message::methodCall("a.b", "/p", "a.b", "M") ? "1" : "0");
    });
    EXPECT_EQ(names.value, "00001") << names.describe();
}

TEST(DbusClient, ErrorsAndTimeouts) {
    PrivateBus bus;
    // Fail is answered with the named error, and Hang gets no reply at all.
    bus.startService(kService, {"--error", "Fail=org.example.Error.Nope", "--silent", "Hang"});
    Outcome const o = runScenario(on(bus), [] {
        dbus::Connection c = dbus::Connection::session(2000);
        dbus::Error refused, unknown, late;
        // The three errors have different origins: the service's own refusal, the bus daemon's
        // answer for a name without an owner, and the client's limit running out on Hang.
        c.call(callOf("Fail"), 2000, &refused);
        c.call(dbus::Message::methodCall("org.example.Nobody", "/", "org.example.X", "M"), 2000, &unknown);
        auto const started = std::chrono::steady_clock::now();
        dbus::Message const reply = c.call(callOf("Hang"), 300, &late);
        long long const waited = msSince(started);
        // The lower limit of 250 sits a little under the 300 ms asked for, and the upper one is
        // far from an endless wait. Outside them the measured time is printed in place of
        // "bounded".
        return refused.name + "|" + refused.message + "|" + unknown.name + "|" + late.name + "|" +
               (reply ? "reply" : "none") + "|" + (waited >= 250 && waited < 2000 ? "bounded" : std::to_string(waited));
    });
    EXPECT_EQ(o.value, "org.example.Error.Nope|as told|org.freedesktop.DBus.Error.ServiceUnknown|"
                       "org.freedesktop.DBus.Error.NoReply|none|bounded")
        << o.describe();
}

TEST(DbusClient, PendingCallGivesTheReplyOrTheError) {
    PrivateBus bus;
    // The option for Answer consists of the member, the signature and the arguments as JSON,
    // joined by equals signs.
    bus.startService(kService, {"--reply", "Answer=su=[\"yes\", 5]", "--error", "Fail=org.example.Error.Nope"});
    Outcome const o = runScenario(on(bus), [] {
        dbus::Connection c = dbus::Connection::session(2000);
        // Both calls are started before either is waited for, so two replies are outstanding on
        // one connection and each wait has to pick the one of its own call.
        dbus::PendingCall answer = c.start(callOf("Answer"), 2000);
        dbus::PendingCall failure = c.start(callOf("Fail"), 2000);
        dbus::Error e1, e2;
        dbus::Message const reply = answer.wait(&e1);
        dbus::Message const none = failure.wait(&e2);
        auto const a = reply.arguments();
        // Guards the two indexes below against a missing or short answer.
        if (a.size() != 2) return std::string("arguments");
        return std::get<std::string>(a[0].value) + std::to_string(std::get<std::uint32_t>(a[1].value)) + "|" +
               reply.signature() + "|" + (none ? "reply" : e2.name) + "|" + e1.name;
    });
    // The text ends in a bar because e1, the error of the call that succeeded, must have stayed
    // empty.
    EXPECT_EQ(o.value, "yes5|su|org.example.Error.Nope|") << o.describe();
}

// A signal is caught by its rule; a wait ends at its deadline, at the stop
// descriptor, and only for the matching signal.
TEST(DbusClient, SignalsByMatchRuleWithDeadline) {
    PrivateBus bus;
    bus.startService(kService);
    Outcome const o = runScenario(on(bus), [] {
        dbus::Connection c = dbus::Connection::session(2000);
        // The fields are sender, interface, member and path. The empty sender puts no condition on
        // who sends the signal.
        dbus::SignalMatch const match{"", "org.example.Standin", "Pong", "/reply/here"};
        // The rule has to be in place before Emit is called: the daemon passes a broadcast signal
        // on only to connections that have a matching rule at that moment.
        if (!c.addMatch(match)) return std::string("no match");
        std::string out;
        // One to another path first: it must be passed over.
        c.call(callOf("Emit").add(dbus::ObjectPath{"/elsewhere"}).add("wrong"), 2000);
        c.call(callOf("Emit").add(dbus::ObjectPath{"/reply/here"}).add("right"), 2000);
        dbus::Message got;
        // The signal may have come in while call was waiting for the reply to Emit, so wait must
        // also find one received earlier.
        if (c.wait(match, 2000, &got) != dbus::WaitResult::Message) return std::string("no signal");
        out += std::get<std::string>(got.arguments().at(0).value) + " " + got.path() + " " + got.member() + "|";
        auto started = std::chrono::steady_clock::now();
        // The matching signal has been taken, so this wait must run to its limit. Handing out the
        // signal for "/elsewhere" now would give "other".
        dbus::WaitResult r = c.wait(match, 200, &got);
        long long waited = msSince(started);
        out += std::string(r == dbus::WaitResult::Timeout ? "timeout" : "other") +
               (waited >= 150 && waited < 1500 ? " bounded|" : " " + std::to_string(waited) + "|");
        // The byte written below makes the read end readable before the wait begins. The wait must
        // therefore return Stopped at once, well inside its 5000 ms; the check allows 1000.
        int stop[2];
        if (pipe(stop) != 0) return std::string("pipe");
        if (write(stop[1], "x", 1) != 1) return std::string("write");
        started = std::chrono::steady_clock::now();
        r = c.wait(match, 5000, &got, {stop[0]});
        out += std::string(r == dbus::WaitResult::Stopped ? "stopped" : "other") + (msSince(started) < 1000 ? "|" : " late|");
        // Removed, the rule no longer brings the signal to this connection.
        c.removeMatch(match);
        c.call(callOf("Emit").add(dbus::ObjectPath{"/reply/here"}).add("after"), 2000);
        // Path and member are those of the signal caught earlier, so the match given to wait is
        // not what keeps this one out.
        r = c.wait(match, 300, &got);
        out += r == dbus::WaitResult::Timeout ? "gone" : "still";
        return out;
    });
    EXPECT_EQ(o.value, "right /reply/here Pong|timeout bounded|stopped|gone") << o.describe();
}

// A bus that goes away under a connection ends the calls and the waits on
// it, never the process (libdbus writes without SIGPIPE, and nothing exits
// on the disconnection).
TEST(DbusClient, ABusThatDiesEndsTheCallNotTheProcess) {
    PrivateBus bus;
    bus.startService(kService);
    // Read here so that the scenario captures a plain number and not the bus object.
    pid_t const daemon = bus.daemonPid();
    Outcome const o = runScenario(on(bus), [daemon] {
        // The default action of SIGPIPE ends the process. Restoring it makes sure that an
        // inherited "ignore" cannot hide an unprotected write to the dead socket.
        std::signal(SIGPIPE, SIG_DFL);
        dbus::Connection c = dbus::Connection::session(2000);
        if (!c) return std::string("no connection");
        ::kill(daemon, SIGKILL);
        ::usleep(200 * 1000);
        dbus::Error error;
        bool const answered = static_cast<bool>(c.call(callOf("Store"), 2000, &error));
        dbus::Message got;
        // No addMatch comes first, since no signal is expected: the wait has to notice the lost
        // connection and answer Closed, not Timeout.
        dbus::WaitResult const r = c.wait(dbus::SignalMatch{"", "org.example.Standin", "Pong", ""}, 2000, &got);
        return std::string(answered ? "answered " : "refused ") + (error.isSet() ? "error " : "no error ") +
               (r == dbus::WaitResult::Closed ? "closed " : "open ") + (c ? "connected" : "disconnected");
    });
    EXPECT_EQ(o.value, "refused error closed disconnected") << o.describe();
}

TEST(DbusClient, SignalMatchRules) {
    // Empty fields leave no trace in the rule, and the others keep a fixed order. The extra
    // parentheses are needed because the macro would otherwise split its arguments at the commas
    // inside the braces.
    EXPECT_EQ((dbus::SignalMatch{"", "a.b", "M", "/p"}.rule()), "type='signal',interface='a.b',member='M',path='/p'");
    EXPECT_EQ((dbus::SignalMatch{":1.4", "", "", ""}.rule()), "type='signal',sender=':1.4'");
    EXPECT_EQ((dbus::SignalMatch{}.rule()), "type='signal'");
}

TEST(DbusClient, NamesOwnersAndTheConnectionItself) {
    PrivateBus bus;
    bus.startService(kService);
    Outcome const o = runScenario(on(bus), [] {
        dbus::Connection c = dbus::Connection::session(2000);
        // The owner comes back as a unique name such as ":1.0". It must differ from
        // c.uniqueName(), because the service is another connection on the same bus.
        std::string const owner = c.nameOwner(kService, 2000);
        dbus::Error missing;
        std::string const none = c.nameOwner("org.example.Nobody", 2000, &missing);
        // rfind with position 0 is a test for the prefix. For the name nobody owns, the result
        // must be empty and the reason must stand in the error.
        return std::string(c.nameHasOwner(kService, 2000) ? "owned " : "free ") +
               (c.nameHasOwner("org.example.Nobody", 2000) ? "owned " : "free ") +
               (owner.rfind(":1.", 0) == 0 && owner != c.uniqueName() ? "other " : owner + " ") +
               (none.empty() ? missing.name : none) + " " + (c.uniqueName().rfind(":1.", 0) == 0 ? "named " : "nameless ") +
               (c.descriptor() >= 0 ? "fd" : "nofd");
    });
    EXPECT_EQ(o.value, "owned free other org.freedesktop.DBus.Error.NameHasNoOwner named fd") << o.describe();
}

// Where there is no bus to reach, or no libdbus, the client says so at once
// and starts nothing.
TEST(DbusClient, NoBusNoConnection) {
    // A live bus makes two cases meaningful: an empty address must not fall back to the bus in the
    // runtime folder, and with libdbus hidden even a good address must fail.
    PrivateBus bus;
    // In env, nullopt unsets a variable while "" sets it to an empty text; the client has to tell
    // the two apart.
    struct Case {
        char const *name;
        std::map<std::string, std::optional<std::string>> env;
        bool hideLibrary;
        char const *expected;
    } const cases[] = {
        {"no address and no runtime folder", {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}, {"XDG_RUNTIME_DIR", std::nullopt}},
         false, "org.freedesktop.DBus.Error.NoServer"},
        {"runtime folder without a bus", {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}, {"XDG_RUNTIME_DIR", "/nonexistent"}},
         false, "org.freedesktop.DBus.Error.NoServer"},
        {"empty address", {{"DBUS_SESSION_BUS_ADDRESS", ""}, {"XDG_RUNTIME_DIR", bus.folder()}}, false,
         "org.freedesktop.DBus.Error.NoServer"},
        {"autolaunch address", {{"DBUS_SESSION_BUS_ADDRESS", "autolaunch:"}}, false,
         "org.freedesktop.DBus.Error.NoServer"},
        {"socket that is gone", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}}, false,
         "org.freedesktop.DBus.Error.FileNotFound"},
        {"libdbus hidden", {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}}, true,
         "org.freedesktop.DBus.Error.NotSupported"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        Scenario sc;
        sc.env = c.env;
        bool const hide = c.hideLibrary;
        Outcome const o = runScenario(sc, [hide] {
            // Set before session is called, since opening a connection is what needs the library.
            dbus::hideLibraryForTests(hide);
            auto const started = std::chrono::steady_clock::now();
            dbus::Error error;
            dbus::Connection const conn = dbus::Connection::session(2000, &error);
            // A connection, or a refusal that took 100 ms or more, adds a word to the error name
            // and so fails the comparison. The 2000 ms limit must not be used up where there is
            // nothing to wait for.
            return std::string(conn ? "connected " : "") + error.name + (msSince(started) < 100 ? "" : " slow");
        });
        EXPECT_EQ(o.value, c.expected) << o.describe();
    }
}

// The bus found at $XDG_RUNTIME_DIR/bus when no address is set, in a
// folder whose name an address must escape.
TEST(DbusClient, RuntimeFolderBus) {
    // In a D-Bus address a comma separates the keys, a semicolon separates whole addresses and a
    // percent sign starts an escape, so the second folder name would break an address that took it
    // over unescaped.
    for (std::string const prefix : {"gvx-bus.", "gvx bus,a=b;%\xc3\xa9."}) {
        SCOPED_TRACE(prefix);
        PrivateBus bus({}, prefix);
        Scenario sc;
        sc.env["DBUS_SESSION_BUS_ADDRESS"] = std::nullopt;
        sc.env["XDG_RUNTIME_DIR"] = bus.folder();
        Outcome const o = runScenario(sc, [] {
            std::string const address = dbus::Connection::sessionAddress();
            // Only the part from the last slash on is compared. That the folder before it was
            // escaped correctly shows in session finding the bus.
            return address.substr(address.rfind('/')) + " " +
                   (dbus::Connection::session(2000) ? "connected" : "not connected");
        });
        EXPECT_EQ(o.value, "/bus connected") << o.describe();
    }
}

// A forked child never uses (nor closes) its parent's connection; it opens
// its own, and the parent's goes on working.
TEST(DbusClient, ForkedChildOpensItsOwn) {
    PrivateBus bus;
    bus.startService(kService);
    Outcome const o = runScenario(on(bus), [] {
        dbus::Connection parent = dbus::Connection::session(2000);
        pid_t const pid = fork();
        if (pid == 0) {
            // A set of bits for the exit status: 1 when the inherited connection was still usable,
            // 2 when the child's own one failed, 3 for both.
            int code = 0;
            {
                // The move must not make the connection usable in the child. Its destructor runs
                // at the end of this block, before _exit, so the test also covers what destroying
                // the copy does to the parent.
                dbus::Connection inherited = std::move(parent);
                if (inherited || inherited.descriptor() != -1 || inherited.call(callOf("Store"), 2000)) code |= 1;
                dbus::Connection own = dbus::Connection::session(2000);
                if (!own || !own.call(callOf("Store"), 2000)) code |= 2;
            }
            // _exit skips the exit handlers and the flushing of stdio buffers that the child
            // copied from its parent.
            _exit(code);
        }
        int status = 0;
        // The parent's call comes after the child has ended, when any damage to the shared socket
        // is already done.
        waitpid(pid, &status, 0);
        // A child ended by a signal has no exit status and is reported as -1.
        std::string out = "child " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return out + (parent.call(callOf("Store"), 2000) ? " parent works" : " parent broken");
    });
    EXPECT_EQ(o.value, "child 0 parent works") << o.describe();
    // One Store from the child's own connection and one from the parent; a third would have gone
    // out over the inherited one.
    EXPECT_EQ(bus.recordedCalls().size(), 2u);
}
