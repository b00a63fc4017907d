# Records the keyword arguments of askstring and answers $FAKE_TK_ANSWER
# (None when unset).
import fakerecord


def askstring(**kw):
    fakerecord.record(None, **kw)
    return fakerecord.answer()
