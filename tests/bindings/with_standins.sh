#!/bin/sh
# Runs a command (the Java or Fortran test program) against stand-in dialog
# and sound programs on a restricted PATH, with DISPLAY=:99 (the build runs
# the command through answering_display, which makes that display answer).
#
# The stand-ins record every call in $GVX_STANDINS/calls.log, as
# "CALL\0program\0arg...\0END\0".  The zenity stand-in answers "--version"
# with $GVX_ZENITY_VERSION (3.44.0 when not set); any other call prints the
# file $GVX_STANDINS/answer and exits with the number in
# $GVX_STANDINS/status (0 when missing), after writing the
# file $GVX_STANDINS/stderr (when there is one) on its standard error: the
# program under test writes them before each dialog.  pactl answers "load-module" with a
# module number.
set -eu
root=$(mktemp -d "${TMPDIR:-/tmp}/bindings-XXXXXX")
trap 'rm -rf "$root"' EXIT INT TERM
mkdir "$root/bin" "$root/base"

for program in sh cat rm head grep stty clear sleep kill cut ps test echo printf env tr sed ls mkdir \
               touch true false tty id wc dirname basename readlink; do
  for dir in /usr/bin /bin; do
    if [ -x "$dir/$program" ]; then ln -s "$dir/$program" "$root/base/$program"; break; fi
  done
done

record() {
  cat <<RECORD
{ printf 'CALL\0%s\0' '$1'; for a in "\$@"; do printf '%s\0' "\$a"; done; printf 'END\0'; } >> '$root/calls.log'
RECORD
}

{ echo '#!/bin/sh'; record zenity; cat <<ZENITY
if [ "\$1" = --version ]; then echo '${GVX_ZENITY_VERSION:-3.44.0}'; exit 0; fi
[ -f '$root/answer' ] && cat '$root/answer'
[ -f '$root/stderr' ] && cat '$root/stderr' >&2
exit \$(cat '$root/status' 2>/dev/null || echo 0)
ZENITY
} > "$root/bin/zenity"

{ echo '#!/bin/sh'; record pactl; cat <<PACTL
if [ "\$1" = load-module ]; then echo 536870913; fi
exit 0
PACTL
} > "$root/bin/pactl"
chmod 755 "$root/bin/"*

# No session bus (set but empty): a notification goes to the stand-ins, not
# to the desktop of whoever runs the tests.
unset SSH_TTY XDG_SESSION_DESKTOP
export GVX_STANDINS="$root" PATH="$root/bin:$root/base" DISPLAY=:99 DBUS_SESSION_BUS_ADDRESS=
set +e
"$@"
status=$?
exit $status
