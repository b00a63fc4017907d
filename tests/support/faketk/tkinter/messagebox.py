# Records every message box and answers yes (showinfo: its button, "ok").
import fakerecord

OK = "ok"
CANCEL = "cancel"
YES = "yes"
NO = "no"


def _ask(name, answer=True):
    def ask(**kw):
        fakerecord.record(name, **kw)
        return answer
    return ask


showinfo = _ask("showinfo", OK)
askokcancel = _ask("askokcancel")
askyesno = _ask("askyesno")
askyesnocancel = _ask("askyesnocancel")
