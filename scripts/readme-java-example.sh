#!/usr/bin/env bash
# Runs the README's Java example exactly as printed: the Java source block
# that declares "public class Hello" is saved under its class name, and the
# shell block that follows it (compile, run) is run as it stands, against
# the installed jar.  A stand-in zenity on the PATH plays the user, who
# types "Ada" into the input box; the display it shows on is a listening
# socket standing in for a Wayland compositor (the library uses a display
# only when its socket accepts a connection).
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
listener=
trap '[ -z "$listener" ] || kill "$listener"; rm -rf "$work"' EXIT

python3 - README.md "$work" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
blocks = re.findall(r"^```(\w*)\n(.*?)^```$", text, re.S | re.M)
for i, (lang, body) in enumerate(blocks):
    if lang == "java" and "public class Hello" in body:
        if i + 1 >= len(blocks) or blocks[i + 1][0] != "sh":
            sys.exit("the Java example is not followed by its commands")
        open(sys.argv[2] + "/Hello.java", "w", encoding="utf-8").write(body)
        open(sys.argv[2] + "/run.sh", "w", encoding="utf-8").write(blocks[i + 1][1])
        break
else:
    sys.exit("no Java example (public class Hello) in the README")
PY

mkdir "$work/bin"
cat >"$work/bin/zenity" <<ZENITY
#!/bin/sh
printf '%s\n' "\$*" >>'$work/zenity.log'
case "\$1" in
  --version) echo 3.44.0 ;;
  --entry) echo Ada ;;
esac
exit 0
ZENITY
chmod 755 "$work/bin/zenity"

python3 tests/support/answering_socket.py "$work/wayland-0" &
listener=$!
for _ in $(seq 100); do [ -S "$work/wayland-0" ] && break; sleep 0.05; done

out=$(cd "$work" && env -u XDG_SESSION_DESKTOP -u SSH_TTY -u DISPLAY PATH="$work/bin:$PATH" XDG_RUNTIME_DIR="$work" \
  WAYLAND_DISPLAY=wayland-0 sh -e run.sh)
echo "$out"
grep -qx "Hello, Ada!" <<<"$out" || { echo "readme-java-example: unexpected output" >&2; exit 1; }
grep -q -- "--entry.*--title=Login" "$work/zenity.log" ||
  { echo "readme-java-example: the input box was not shown through zenity" >&2; cat "$work/zenity.log" >&2; exit 1; }
echo "readme-java-example: the README's Java example runs as printed"
