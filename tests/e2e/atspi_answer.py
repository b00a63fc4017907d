#!/usr/bin/python3
# Answers a dialog through the accessibility bus, as an assistive tool
# would, whatever the display the dialog is drawn on:
#
#   atspi_answer.py [--timeout SECONDS] TITLE tree
#   atspi_answer.py [--timeout SECONDS] TITLE press LABEL
#   atspi_answer.py [--timeout SECONDS] TITLE fill TEXT
#   atspi_answer.py [--timeout SECONDS] TITLE fill-press TEXT LABEL
#
# It waits for a showing top-level window named TITLE, then presses the
# showing, enabled control named LABEL (mnemonic marks '_' and '&' ignored;
# LABEL may list the names of other versions of a program, "OK|Save"),
# or sets the text of the window's first showing, editable text field.
# "tree" prints the window's accessible tree.  Exit status 0 when done, 1
# when the window or the control never came, 2 on a usage error; what was
# seen goes to standard error.
import sys
import time

import pyatspi


def plain(text):
    return (text or "").replace("_", "").replace("&", "").strip()


def states(acc):
    try:
        return acc.getState()
    except Exception:
        return None


def showing(acc):
    s = states(acc)
    return s is not None and s.contains(pyatspi.STATE_SHOWING)


def walk(acc, depth=0):
    yield acc, depth
    try:
        children = list(acc)
    except Exception:
        return
    for child in children:
        if child is not None and depth < 40:
            yield from walk(child, depth + 1)


def windows(title):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in list(desktop):
        if app is None:
            continue
        try:
            tops = list(app)
        except Exception:
            continue
        for top in tops:
            try:
                if top is not None and top.name == title and (showing(top) or (states(top) is not None and states(top).contains(pyatspi.STATE_VISIBLE))):
                    yield top
            except Exception:
                continue


def describe(top):
    lines = []
    for acc, depth in walk(top):
        try:
            s = states(acc)
            flags = "".join(
                mark for mark, state in (("s", pyatspi.STATE_SHOWING), ("e", pyatspi.STATE_ENABLED),
                                         ("n", pyatspi.STATE_SENSITIVE),
                                         ("w", pyatspi.STATE_EDITABLE), ("f", pyatspi.STATE_FOCUSED))
                if s is not None and s.contains(state))
            lines.append("%s%s %r [%s]" % ("  " * depth, acc.getRoleName(), acc.name, flags))
        except Exception as error:
            lines.append("%s(gone: %s)" % ("  " * depth, error))
    return "\n".join(lines)


def enabled(acc):
    s = states(acc)
    return s is not None and (s.contains(pyatspi.STATE_ENABLED) or s.contains(pyatspi.STATE_SENSITIVE))


def button(top, labels):
    wanted = [plain(label) for label in labels.split("|")]
    # GTK 4 marks no control enabled (nor sensitive): there a control
    # counts as enabled, where the toolkit says nothing about any.
    toolkit_tells = any(enabled(acc) for acc, _ in walk(top))
    for acc, _ in walk(top):
        try:
            if plain(acc.name) not in wanted or not showing(acc):
                continue
            if toolkit_tells and not enabled(acc):
                continue
            action = acc.queryAction()
        except NotImplementedError:
            continue
        except Exception:
            continue
        if action.nActions > 0:
            return action
    return None


def field(top):
    for acc, _ in walk(top):
        try:
            s = states(acc)
            if s is None or not s.contains(pyatspi.STATE_SHOWING) or not s.contains(pyatspi.STATE_EDITABLE):
                continue
            return acc.queryEditableText()
        except NotImplementedError:
            continue
        except Exception:
            continue
    return None


def main(argv):
    timeout = 20.0
    if len(argv) > 2 and argv[1] == "--timeout":
        timeout = float(argv[2])
        argv = argv[:1] + argv[3:]
    if len(argv) < 3:
        print(__doc__ or "usage: see the top of the script", file=sys.stderr)
        return 2
    title, verb, args = argv[1], argv[2], argv[3:]
    wanted = {"tree": 0, "press": 1, "fill": 1, "fill-press": 2}
    if wanted.get(verb) != len(args):
        print("atspi_answer: bad arguments", file=sys.stderr)
        return 2

    deadline = time.monotonic() + timeout
    last = None
    while True:
        for top in windows(title):
            last = top
            if verb == "tree":
                print(describe(top))
                return 0
            if verb in ("fill", "fill-press"):
                text_field = field(top)
                if text_field is None:
                    continue
                text_field.setTextContents(args[0])
                if verb == "fill":
                    return 0
                # A button that a dialog enables only once the field has
                # a text is waited for.
                target = None
                while target is None and time.monotonic() < deadline:
                    time.sleep(0.1)
                    target = button(top, args[-1])
            else:
                target = button(top, args[-1])
            if target is None:
                continue
            target.doAction(0)
            return 0
        if time.monotonic() > deadline:
            break
        time.sleep(0.1)
    if last is None:
        print("atspi_answer: no showing window named %r" % title, file=sys.stderr)
        desktop = pyatspi.Registry.getDesktop(0)
        for app in list(desktop):
            if app is not None:
                print("  application %r: %s" % (app.name, [t.name for t in app if t is not None]), file=sys.stderr)
    else:
        print("atspi_answer: %r has no such control; its tree:\n%s" % (title, describe(last)), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
