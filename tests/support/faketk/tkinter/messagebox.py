# Records every message box and answers yes.
import fakerecord

OK = "ok"
CANCEL = "cancel"
YES = "yes"
NO = "no"


def _ask(name):
    def ask(**kw):
        fakerecord.record(name, **kw)
        return True
    return ask


showinfo = _ask("showinfo")
askokcancel = _ask("askokcancel")
askyesno = _ask("askyesno")
askyesnocancel = _ask("askyesnocancel")
