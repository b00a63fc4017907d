# Records askcolor and answers (None, $FAKE_TK_ANSWER).
import fakerecord


def askcolor(**kw):
    fakerecord.record("askcolor", **kw)
    return (None, fakerecord.answer())
