#!/usr/bin/python3
# A stand-in D-Bus service for the tests.  It owns NAME on the bus at
# DBUS_STARTER_ADDRESS (when the bus started it) or DBUS_SESSION_BUS_ADDRESS, appends every method call it gets to RECORD as a
# JSON line {"interface", "member", "path", "signature", "args", "typed"}
# ("typed": the arguments with each variant as {"variant": SIGNATURE,
# "of": VALUE}, nested variants too), and answers:
#   Echo           with its own arguments, signature included;
#   Quit           with nothing, and ends;
#   Emit(o, ...)   with nothing, then the signal <interface>.Pong at that
#                  path carrying the remaining arguments;
#   --reply MEMBER=SIGNATURE=JSON   with those values;
#   --error MEMBER=ERROR.NAME       with that error;
#   --silent MEMBER                 never;
#   --signal MEMBER=PATH=INTERFACE.SIGNAL=SIGNATURE=JSON
#                   after answering, sends that signal;
#   anything else  with an empty reply.
# It prints "ready" on standard output once it owns the name.
import argparse, json, os, sys

import dbus
import dbus.lowlevel
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


def plain(value):
    if isinstance(value, (dbus.Array, list)):
        if getattr(value, 'signature', None) == 'y':
            return [int(b) for b in value]
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Struct, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, dbus.Dictionary):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Byte, dbus.Int16, dbus.UInt16, dbus.Int32, dbus.UInt32, dbus.Int64, dbus.UInt64)):
        return int(value)
    if isinstance(value, dbus.ByteArray):
        return list(value)
    return str(value)


BASIC = [(dbus.String, 's'), (dbus.ObjectPath, 'o'), (dbus.Signature, 'g'), (dbus.Boolean, 'b'),
         (dbus.Byte, 'y'), (dbus.Int16, 'n'), (dbus.UInt16, 'q'), (dbus.Int32, 'i'), (dbus.UInt32, 'u'),
         (dbus.Int64, 'x'), (dbus.UInt64, 't'), (dbus.Double, 'd')]


# The signature of a received value as it was written, its own variant
# level left aside (a member that is a variant counts as 'v').
def signature(value):
    if isinstance(value, dbus.Dictionary):
        return 'a{' + str(value.signature) + '}'
    if isinstance(value, dbus.Array):
        return 'a' + str(value.signature)
    if isinstance(value, dbus.Struct):
        return '(' + ''.join('v' if getattr(m, 'variant_level', 0) else signature(m) for m in value) + ')'
    for kind, code in BASIC:
        if isinstance(value, kind):
            return code
    return '?'


def typed(value, inside=False):
    if not inside and getattr(value, 'variant_level', 0):
        return {'variant': signature(value), 'of': typed(value, True)}
    if isinstance(value, dbus.Dictionary):
        return {str(k): typed(v) for k, v in value.items()}
    if isinstance(value, (dbus.Array, dbus.Struct)) and getattr(value, 'signature', None) != 'y':
        return [typed(v) for v in value]
    return plain(value)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('name')
    parser.add_argument('record')
    parser.add_argument('--reply', action='append', default=[])
    parser.add_argument('--error', action='append', default=[])
    parser.add_argument('--silent', action='append', default=[])
    parser.add_argument('--signal', action='append', default=[])
    options = parser.parse_args()
    replies = dict((r.split('=', 2)[0], r.split('=', 2)[1:]) for r in options.reply)
    errors = dict(e.split('=', 1) for e in options.error)
    signals = dict((s.split('=', 4)[0], s.split('=', 4)[1:]) for s in options.signal)

    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(os.environ.get('DBUS_STARTER_ADDRESS') or os.environ['DBUS_SESSION_BUS_ADDRESS'])
    # A service the bus started ends with the bus.
    bus.set_exit_on_disconnect(True)
    record = open(options.record, 'a')

    def handle(connection, message):
        if message.get_type() != dbus.lowlevel.MESSAGE_TYPE_METHOD_CALL:
            return
        if message.get_destination() not in (options.name, connection.get_unique_name()):
            return
        member = message.get_member()
        args = message.get_args_list(byte_arrays=False)
        record.write(json.dumps({'interface': message.get_interface(), 'member': member,
                                 'path': message.get_path(), 'signature': message.get_signature(),
                                 'args': [plain(a) for a in args],
                                 'typed': [typed(a) for a in args]}) + '\n')
        record.flush()
        if member in options.silent:
            return
        if member == 'Quit':
            connection.send_message(dbus.lowlevel.MethodReturnMessage(message))
            connection.flush()
            os._exit(0)
        if member in errors:
            connection.send_message(dbus.lowlevel.ErrorMessage(message, errors[member], 'as told'))
            return
        reply = dbus.lowlevel.MethodReturnMessage(message)
        if member == 'Echo':
            if args:
                reply.append(*args, signature=message.get_signature())
        elif member in replies:
            signature, values = replies[member]
            if signature:
                reply.append(*json.loads(values), signature=signature)
        connection.send_message(reply)
        if member == 'Emit':
            signal = dbus.lowlevel.SignalMessage(str(args[0]), message.get_interface(), 'Pong')
            if len(args) > 1:
                signal.append(*args[1:], signature=message.get_signature()[1:])
            connection.send_message(signal)
        if member in signals:
            path, full, signature, values = signals[member]
            interface, name = full.rsplit('.', 1)
            signal = dbus.lowlevel.SignalMessage(path, interface, name)
            if signature:
                signal.append(*json.loads(values), signature=signature)
            connection.send_message(signal)
        return dbus.lowlevel.HANDLER_RESULT_HANDLED

    bus.add_message_filter(handle)
    reply = bus.request_name(options.name, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    if reply not in (dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER, dbus.bus.REQUEST_NAME_REPLY_ALREADY_OWNER):
        sys.exit('could not own ' + options.name)
    try:
        print('ready', flush=True)
    except BrokenPipeError:
        pass  # started by the bus, whose output no one reads
    GLib.MainLoop().run()


main()
