# Records every message box and answers yes, or presses the button named by
# $FAKE_TK_PRESS the way tkinter answers it: Ok and Yes are True, Cancel of
# a two-button box and No are False, Cancel of yes/no/cancel is None.  The
# "ok" box answers its button's name, "ok" (and "closed" for anything else
# pressed, as the library's script makes Escape answer).
import os

import fakerecord

OK = "ok"
CANCEL = "cancel"
YES = "yes"
NO = "no"


def _ask(name):
    def ask(**kw):
        fakerecord.record(name, **kw)
        press = os.environ.get("FAKE_TK_PRESS")
        if name == "showinfo":
            return OK if press in (None, "Ok") else "closed"
        if press is None:
            return True
        if press in ("Ok", "Yes"):
            return True
        if press == "Cancel" and name == "askyesnocancel":
            return None
        return False
    return ask


showinfo = _ask("showinfo")
askokcancel = _ask("askokcancel")
askyesno = _ask("askyesno")
askyesnocancel = _ask("askyesnocancel")
