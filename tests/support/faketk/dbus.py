# A stand-in for the dbus module: Notify records what the notification
# service would be given.
import fakerecord


class SessionBus:
    def get_object(self, name, path):
        return (name, path)


class Interface:
    def __init__(self, obj, name):
        pass

    def Notify(self, app, rid, icon, summary, body, actions, hints, timeout):
        fakerecord.record("Notify", icon=icon, summary=summary, body=body)
