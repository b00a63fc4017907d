#!/bin/sh
# Compiles and runs the README's C example of a dialog that does not block
# (the C block that calls gulvex_startInputBox), exactly as printed, against
# the built library.  A stand-in zenity takes a second to answer "Ada": the
# program must greet Ada and must have gone on ticking meanwhile.
# Usage: readme_poll_example.sh SOURCE_DIR LIBRARY_DIR C_COMPILER [C_FLAGS]
# (C_FLAGS: the sanitizers the library was built with, whose runtime must
# come first in the program.)
set -eu
source_dir=$1 library_dir=$2 cc=$3 cflags=${4:-}
work=$(mktemp -d)
listener=
trap '[ -z "$listener" ] || kill "$listener"; rm -rf "$work"' EXIT

python3 - "$source_dir/README.md" "$work/ask.c" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
for lang, body in re.findall(r"^```(\w*)\n(.*?)^```$", text, re.S | re.M):
    if lang == "c" and "gulvex_startInputBox" in body:
        open(sys.argv[2], "w", encoding="utf-8").write(body)
        break
else:
    sys.exit("no C example calling gulvex_startInputBox in the README")
PY

# shellcheck disable=SC2086
"$cc" $cflags -Wall -Wextra -Werror -o "$work/ask" "$work/ask.c" -I"$source_dir/include" -L"$library_dir" \
  -lvartok_gulvex -Wl,-rpath,"$library_dir"

mkdir "$work/bin"
cat >"$work/bin/zenity" <<'ZENITY'
#!/bin/sh
case "$1" in --version) echo 3.44.0; exit 0 ;; esac
case " $* " in *" --entry "*) /bin/sleep 1; echo Ada ;; esac
exit 0
ZENITY
chmod 755 "$work/bin/zenity"

# A display that answers: a socket that takes every connection, as the
# Wayland socket of a session would.
python3 "$source_dir/tests/support/answering_socket.py" "$work/wayland-0" &
listener=$!
for _ in $(seq 100); do [ -S "$work/wayland-0" ] && break; sleep 0.05; done

out=$(env -u XDG_SESSION_DESKTOP -u SSH_TTY -u DISPLAY PATH="$work/bin:/usr/bin:/bin" XDG_RUNTIME_DIR="$work" \
  WAYLAND_DISPLAY=wayland-0 "$work/ask")
echo "$out"
echo "$out" | grep -qx 'Hello, Ada!' || { echo "the example did not greet Ada" >&2; exit 1; }
ticks=$(echo "$out" | sed -n 's/^\([0-9][0-9]*\) ticks while the dialog was open$/\1/p')
[ "${ticks:-0}" -ge 5 ] || { echo "the example stood still while the dialog was open" >&2; exit 1; }
