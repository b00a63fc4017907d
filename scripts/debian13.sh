#!/usr/bin/env bash
# Builds the project in a Debian 13 ("trixie") root and runs the suite with
# the real dialog programs there (zenity 4 on GTK 4, kdialog on Qt 6,
# python 3.13), plus the fast suite's quick tests.
#
# The root is made with debootstrap (minbase) from the archive this
# machine's apt already uses, the packages of scripts/install-deps.sh are
# installed inside, and the finished root is kept under
# /var/cache/morlank/ for the next run, keyed by that package list.  The
# sources are copied into a tmpfs /tmp of the root, so nothing of a run
# stays in the cached root.  The screenshots of the run land in
# build/tests/e2e/artifacts-debian13.
#   --root-only     make (or check) the cached root and stop
#   --e2e REGEX     build only the real-program suite and run the tests
#                   whose names match (for working on one test); with
#                   REPEAT=N, up to N times until one fails
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)

if [ "$(id -u)" -ne 0 ]; then
  echo "debian13.sh: making and entering a root needs root" >&2
  exit 1
fi

only=
filter=
case "${1:-}" in
  --root-only) only=root ;;
  --e2e) only=e2e; filter=${2:?--e2e needs a regular expression} ;;
esac

suite=trixie
cache=${MORLANK_ROOT_CACHE:-/var/cache/morlank}
jobs=${JOBS:-$(nproc)}

# The archive of the machine's apt sources (the first that is not the
# security archive), deb822 or one-line form.
archive_uri() {
  local f uri
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    uri=$(awk 'BEGIN { RS=""; FS="\n" }
      { u=""; s=""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^URIs:/)   { u=$i; sub(/^URIs:[ \t]*/, "", u); sub(/[ \t].*/, "", u) }
          if ($i ~ /^Suites:/) { s=$i }
        }
        if (u != "" && s !~ /-security/) { print u; exit } }' "$f")
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    uri=$(awk '$1 == "deb" && $0 !~ /-security/ {
        for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i; exit } }' "$f")
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
  echo "debian13.sh: no archive found in the apt sources" >&2
  return 1
}

mkdir -p "$cache"
exec 9>"$cache/$suite.lock"
# One run at a time uses a root: its /tmp is this run's tmpfs.
flock 9

key=$( { echo "root 1"; bash scripts/install-deps.sh --print "$suite"; } | sha256sum | cut -c1-16)
root=$cache/$suite-$key
mounts=()
mounted_root=

# Ends what a run left behind in the root (a test's X server, a daemon), so
# that its mounts can go: with the lock held, every process in it is ours.
end_leftovers() {
  local p
  [ -n "$mounted_root" ] || return 0
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$mounted_root" ] && kill -KILL "${p#/proc/}" 2>/dev/null
  done
  return 0
}

unmount_all() {
  local i
  end_leftovers
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null || true
  done
  mounts=()
  mounted_root=
}
trap unmount_all EXIT
trap 'exit 130' INT TERM HUP

# Unmounts whatever a killed run left mounted below a root, and on it.
unmount_below() {
  local m
  for m in $(awk -v r="$1/" -v d="$1" 'index($2, r) == 1 || $2 == d { print $2 }' /proc/self/mounts | sort -r); do
    umount "$m" 2>/dev/null || umount -l "$m" || true
  done
}

mount_root() {
  local r=$1
  mounted_root=$r
  # The root a mount point of its own: bubblewrap (the sandbox case of the
  # portal suite) makes / a slave mount, which a plain folder is not.
  mount --bind "$r" "$r";                       mounts+=("$r")
  mount -t proc proc "$r/proc";                 mounts+=("$r/proc")
  mount -t sysfs sysfs "$r/sys";                mounts+=("$r/sys")
  mount --bind /dev "$r/dev";                   mounts+=("$r/dev")
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$r/dev/pts"; mounts+=("$r/dev/pts")
  mount -t tmpfs -o mode=1777 tmpfs "$r/dev/shm"; mounts+=("$r/dev/shm")
  mount -t tmpfs -o mode=1777,size=8g tmpfs "$r/tmp"; mounts+=("$r/tmp")
}

in_root() {
  chroot "$1" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=xterm-256color \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    ${CI:+CI=$CI} JOBS="$jobs" FILTER="$filter" REPEAT="${REPEAT:-1}" bash -c "$2"
}

if [ ! -e "$root/.complete" ]; then
  # Roots of other package lists are stale now.
  for old in "$cache/$suite"-*; do
    [ -d "$old" ] || continue
    unmount_below "$old"
    rm -rf --one-file-system "$old"
  done
  new=$root.new
  unmount_below "$new"
  rm -rf --one-file-system "$new"
  uri=$(archive_uri)
  echo "debian13.sh: making the $suite root from $uri"
  command -v debootstrap >/dev/null || {
    apt-get update -qq && apt-get install -y -qq --no-install-recommends debootstrap >/dev/null; }
  debootstrap --variant=minbase "$suite" "$new" "$uri" >"$cache/$suite-debootstrap.log" 2>&1 || {
    tail -n 30 "$cache/$suite-debootstrap.log" >&2; exit 1; }
  printf 'deb %s %s main\n' "$uri" "$suite" >"$new/etc/apt/sources.list"
  # Services are not started inside the root.
  printf '#!/bin/sh\nexit 101\n' >"$new/usr/sbin/policy-rc.d"
  chmod 755 "$new/usr/sbin/policy-rc.d"
  cp /etc/resolv.conf "$new/etc/resolv.conf" 2>/dev/null || true
  mount_root "$new"
  cp scripts/install-deps.sh "$new/tmp/"
  in_root "$new" 'bash /tmp/install-deps.sh && apt-get clean'
  unmount_all
  touch "$new/.complete"
  mv "$new" "$root"
fi

[ "$only" = root ] && exit 0
unmount_below "$root"
mount_root "$root"

# The sources as the checkout has them (tracked and new files), no build
# directories of the host.
mkdir -p "$root/tmp/morlank"
git ls-files -z --cached --others --exclude-standard \
  | tar --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -x -C "$root/tmp/morlank"

artifacts=$src/build/tests/e2e/artifacts-debian13
rm -rf "$artifacts"
status=0
in_root "$root" '
  set -e
  cd /tmp/morlank
  bash scripts/install-deps.sh
  . /etc/os-release
  echo "$PRETTY_NAME:" $(dpkg-query -W -f="\${Package} \${Version}, " zenity kdialog yad python3 python3-tk)
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/tmp/build.log 2>&1 || { tail -n 40 /tmp/build.log; exit 1; }
  if [ -n "$FILTER" ]; then
    cmake --build build -j"$JOBS" --target e2e_tests e2e_call >>/tmp/build.log 2>&1 || { tail -n 60 /tmp/build.log; exit 1; }
    ctest --test-dir build --output-on-failure -j"$JOBS" -L e2e -R "$FILTER" --repeat until-fail:"$REPEAT"
    exit
  fi
  cmake --build build -j"$JOBS" >>/tmp/build.log 2>&1 || { tail -n 60 /tmp/build.log; exit 1; }
  # The fast suite without its long matrix and the Java runs (the host
  # runs those), then the real programs.
  ctest --test-dir build --output-on-failure -j"$JOBS" -L unit -LE java -E HostileMatrix
  ctest --test-dir build --output-on-failure -j"$JOBS" -L e2e
' || status=$?
end_leftovers
mkdir -p "$artifacts"
cp -r "$root/tmp/morlank/build/tests/e2e/artifacts/." "$artifacts/" 2>/dev/null || true
echo "debian13.sh: screenshots in build/tests/e2e/artifacts-debian13"
exit "$status"
