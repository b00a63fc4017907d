#!/usr/bin/python3
# A stand-in for xdg-desktop-portal's file chooser on a private session bus.
# It records every call with all its options (one JSON object a line in
# $FAKE_PORTAL_LOG) and answers as the JSON object in $FAKE_PORTAL_REPLY
# says, read afresh at each call:
#   {"code": 0, "uris": ["file:///..."], "delay_ms": 0,
#    "never": false, "other_path": false}
# "never" sends no Response at all; "fail" answers the call with an error; "other_path" returns a request handle
# other than the predicted one and answers there.  $FAKE_PORTAL_VERSION is
# the FileChooser version (default 3); $FAKE_PORTAL_NO_BACKEND=1 answers
# the version question as a frontend without a backend does, and
# $FAKE_PORTAL_SILENT=1 records the question and never answers it, as a
# stalled activation does.  A Close of a
# request is recorded too.  "ready" is printed once the name is owned.
import json
import os
import sys

import dbus
import dbus.lowlevel
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

CHOOSER = "org.freedesktop.portal.FileChooser"
REQUEST = "org.freedesktop.portal.Request"


def plain(value):
    if isinstance(value, dbus.Array) and value.signature == "y":
        return {"bytes": [int(b) for b in value]}
    if isinstance(value, (dbus.Array, dbus.Struct, list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, dbus.Dictionary):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.UInt32, dbus.Int32, dbus.Byte)):
        return int(value)
    return str(value)


def record(entry):
    with open(os.environ["FAKE_PORTAL_LOG"], "a") as log:
        log.write(json.dumps(entry, sort_keys=True) + "\n")


class Request(dbus.service.Object):
    @dbus.service.method(REQUEST, in_signature="", out_signature="")
    def Close(self):
        record({"method": "Close", "path": self.__dbus_object_path__})


class Portal(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.bus = bus
        self.requests = []

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v",
                         async_callbacks=("reply", "error"))
    def Get(self, interface, name, reply=None, error=None):
        if os.environ.get("FAKE_PORTAL_SILENT") == "1":
            record({"method": "Get", "name": str(name)})
            return
        if os.environ.get("FAKE_PORTAL_NO_BACKEND") == "1" or interface != CHOOSER:
            raise dbus.exceptions.DBusException("No such interface", name="org.freedesktop.DBus.Error.InvalidArgs")
        if name != "version":
            raise dbus.exceptions.DBusException("No such property", name="org.freedesktop.DBus.Error.InvalidArgs")
        reply(dbus.UInt32(int(os.environ.get("FAKE_PORTAL_VERSION", "3")), variant_level=1))

    def answer(self, method, sender, parent, title, options):
        record({"method": method, "parent": str(parent), "title": str(title), "options": plain(options)})
        with open(os.environ["FAKE_PORTAL_REPLY"]) as f:
            reply = json.load(f)
        if reply.get("fail"):
            raise dbus.exceptions.DBusException("refused", name="org.freedesktop.DBus.Error.AccessDenied")
        token = str(options.get("handle_token", "t"))
        name = sender[1:].replace(".", "_")
        path = "/org/freedesktop/portal/desktop/request/%s/%s" % (name, token)
        if reply.get("other_path"):
            path = "/org/freedesktop/portal/desktop/request/%s/elsewhere%d" % (name, len(self.requests))
        self.requests.append(Request(self.bus, path))
        if not reply.get("never"):
            def send():
                signal = dbus.lowlevel.SignalMessage(path, REQUEST, "Response")
                signal.set_destination(sender)
                results = {"uris": dbus.Array(reply.get("uris", []), signature="s")}
                signal.append(dbus.UInt32(reply.get("code", 0)), dbus.Dictionary(results, signature="sv"))
                self.bus.send_message(signal)
                return False
            GLib.timeout_add(int(reply.get("delay_ms", 0)), send)
        return dbus.ObjectPath(path)

    @dbus.service.method(CHOOSER, in_signature="ssa{sv}", out_signature="o", sender_keyword="sender")
    def OpenFile(self, parent, title, options, sender=None):
        return self.answer("OpenFile", sender, parent, title, options)

    @dbus.service.method(CHOOSER, in_signature="ssa{sv}", out_signature="o", sender_keyword="sender")
    def SaveFile(self, parent, title, options, sender=None):
        return self.answer("SaveFile", sender, parent, title, options)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus)
    name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del portal, name


if __name__ == "__main__":
    sys.exit(main())
