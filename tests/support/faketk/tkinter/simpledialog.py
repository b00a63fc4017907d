# Records the keyword arguments of askstring (name, 0x1f, value, 0x1e ...,
# raw bytes) in $FAKE_TK_LOG and answers $FAKE_TK_ANSWER (None when unset).
import os


def askstring(**kw):
    with open(os.environ["FAKE_TK_LOG"], "ab") as log:
        for name in sorted(kw):
            value = str(kw[name]).encode("utf-8", "surrogateescape")
            log.write(name.encode() + b"\x1f" + value + b"\x1e")
        log.write(b"\x1d")
    return os.environ.get("FAKE_TK_ANSWER")
