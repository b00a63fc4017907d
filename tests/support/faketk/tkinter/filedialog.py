# Records the file dialogs; filetypes is recorded as its description and
# each of its patterns.  Answers $FAKE_TK_ANSWER or "".
import fakerecord


def _ask(name):
    def ask(**kw):
        types = kw.pop("filetypes", None)
        if types:
            kw["description"] = types[0][0]
            for i, pattern in enumerate(types[0][1]):
                kw["pattern%d" % i] = pattern
        fakerecord.record(name, **kw)
        return fakerecord.answer() or ""
    return ask


asksaveasfilename = _ask("asksaveasfilename")
askopenfilename = _ask("askopenfilename")
askdirectory = _ask("askdirectory")
