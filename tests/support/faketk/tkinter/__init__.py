# A stand-in for tkinter: no window, only what the dialog scripts use.
# FAKE_TK_BROKEN makes the import fail, as on a machine without Tk.
import os

if os.environ.get("FAKE_TK_BROKEN"):
    raise ImportError("no Tk here")


class _Interpreter:
    def eval(self, script):
        return ""


class Tk:
    tk = _Interpreter()

    def withdraw(self):
        pass
