#!/usr/bin/env bash
# The fast suite again with /bin/sh played by each shell that other systems
# have there: bash (Fedora, Arch, openSUSE), busybox ash (Alpine) and mksh.
# Each run is in a private mount namespace whose system folder is overlaid
# by one holding only the link "sh", so nothing else on the machine sees it
# and dash itself stays dash.  Needs root.
#   other-shells.sh [BUILD_DIR]   (default: build, already built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${JOBS:-$(nproc)}
# The folder that holds sh: /usr/bin where /bin is a link to it.
folder=$(dirname "$(readlink -f /bin/sh)")
# The probe table compares the library's PATH search with what /bin/sh's
# own "command -v" prints, and the library searches as dash does; the other
# shells print other lines for the same search (an absolute path for a "."
# entry, or files that are not executable).
exclude='^PresenceProbe\.SearchesPathAsTheShellDoes$'

for shell in /bin/bash /bin/busybox /bin/mksh; do
  [ -x "$shell" ] || { echo "other-shells: $shell is not installed" >&2; exit 1; }
  echo "== the fast suite with /bin/sh -> $shell"
  layers=$(mktemp -d)
  unshare -m bash -c '
    set -e
    shell=$1 folder=$2 layers=$3; shift 3
    mount -t tmpfs tmpfs "$layers"
    mkdir "$layers/upper" "$layers/work"
    ln -s "$shell" "$layers/upper/sh"
    mount -t overlay overlay -o "lowerdir=$folder,upperdir=$layers/upper,workdir=$layers/work" "$folder"
    [ "$(readlink /bin/sh)" = "$shell" ]
    exec "$@"' other-shells "$shell" "$folder" "$layers" \
    ctest --test-dir "$build" --output-on-failure -j"$jobs" -L unit -E "$exclude"
  rmdir "$layers"
done
