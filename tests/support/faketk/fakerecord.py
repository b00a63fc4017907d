# Shared by the fake modules: appends one record per call to $FAKE_TK_LOG.
# A record is (name 0x1f value 0x1e)* 0x1d, every value the raw bytes the
# caller handed over; "_call" names the function called (left out when
# `function` is None, as askstring's records always were).
import os


def record(function, **kw):
    path = os.environ.get("FAKE_TK_LOG")
    if not path:
        return
    with open(path, "ab") as log:
        if function is not None:
            log.write(b"_call\x1f" + function.encode() + b"\x1e")
        for name in sorted(kw):
            value = str(kw[name]).encode("utf-8", "surrogateescape")
            log.write(name.encode() + b"\x1f" + value + b"\x1e")
        log.write(b"\x1d")


def answer():
    return os.environ.get("FAKE_TK_ANSWER")
