# A stand-in for tkinter: no window, only what the dialog scripts use.
# FAKE_TK_BROKEN makes the import fail, as on a machine without Tk.
import os

import fakerecord

if os.environ.get("FAKE_TK_BROKEN"):
    raise ImportError("no Tk here")


class _Interpreter:
    def eval(self, script):
        return ""


class Tk:
    tk = _Interpreter()

    def withdraw(self):
        pass

    # The window the library builds itself for a long text: the title, the
    # text shown in its view and the entry's starting text are recorded
    # when it would be shown (mainloop), with the call named "longwindow"
    # for a message box and unnamed, as askstring's, for an input box.
    # Then a button is pressed: the one $FAKE_TK_PRESS names (Ok, Yes, No,
    # Cancel), else the first; an input box is answered $FAKE_TK_ANSWER
    # through OK, or Cancel while that is unset.
    _title = ""

    def title(self, text):
        Tk._title = text

    def update_idletasks(self):
        pass

    def winfo_screenwidth(self):
        return 1280

    def winfo_screenheight(self):
        return 1024

    def winfo_reqwidth(self):
        return 600

    def winfo_reqheight(self):
        return 400

    def geometry(self, size):
        pass

    def deiconify(self):
        pass

    def bind(self, event, command):
        pass

    def protocol(self, name, command):
        pass

    def destroy(self):
        pass

    def mainloop(self):
        press = os.environ.get("FAKE_TK_PRESS")
        if Entry.made:
            entry = Entry.made[-1]
            fields = {"title": Tk._title, "prompt": Text.shown}
            if entry.initial is not None:
                fields["initialvalue"] = entry.initial
            if entry.show:
                fields["show"] = entry.show
            fakerecord.record(None, **fields)
            entry.value = fakerecord.answer()
            wanted = "ok" if entry.value is not None else "cancel"
        else:
            fakerecord.record("longwindow", title=Tk._title, message=Text.shown)
            wanted = press.lower() if press else None
        for button in Button.made:
            if wanted is None or button.text.lower() == wanted:
                button.command()
                return


class _Widget:
    def __init__(self, *args, **kw):
        self.options = kw

    def pack(self, **kw):
        pass

    def config(self, **kw):
        pass

    def set(self, *args):
        pass

    def yview(self, *args):
        pass

    def focus_set(self):
        pass


class Frame(_Widget):
    pass


class Scrollbar(_Widget):
    pass


class Text(_Widget):
    shown = ""

    def insert(self, where, text):
        Text.shown += text


class Button(_Widget):
    made = []

    def __init__(self, *args, **kw):
        _Widget.__init__(self, *args, **kw)
        self.text = kw.get("text", "")
        self.command = kw.get("command", lambda: None)
        Button.made.append(self)


class Entry(_Widget):
    made = []

    def __init__(self, *args, **kw):
        _Widget.__init__(self, *args, **kw)
        self.show = kw.get("show")
        self.initial = None
        self.value = None
        Entry.made.append(self)

    def insert(self, where, text):
        self.initial = text

    def select_range(self, start, end):
        pass

    def get(self):
        return self.value
