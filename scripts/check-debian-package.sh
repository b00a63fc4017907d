#!/usr/bin/env bash
# Builds the Debian packages with CPack (tests off, installing under /usr),
# installs them with apt-get, builds the outside project tests/consumer
# against the installed files through find_package(gulvex) and through
# pkg-config and runs it, runs the README's Java example against the
# installed jar, then removes the packages with apt-get and checks that no
# file of theirs is left.  Needs root.
#
# The installation happens in a private mount namespace whose /usr, /etc and
# /var are overlays that vanish with it: dpkg, apt and ldconfig really run,
# but tests running at the same time elsewhere on the machine never see the
# installed library.  Without mount namespaces the packages are installed
# for real and removed again at exit, whatever happens.
#
# Usage: check-debian-package.sh [BUILD_DIR]   (default build-deb)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${MORLANK_DEB_BUILD:-${1:-build-deb}}
build=$(cd "$(dirname "$build")" && pwd)/$(basename "$build")
fail() { echo "check-debian-package: $*" >&2; exit 1; }

if [ "${MORLANK_DEB_STAGE:-}" != install ]; then
  [ "$(id -u)" -eq 0 ] || fail "needs root (apt-get install)"
  rm -rf "$build"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" -j"${JOBS:-4}" >/dev/null
  (cd "$build" && cpack -G DEB >/dev/null)
  ls "$build"/*.deb >/dev/null 2>&1 || fail "cpack made no package"
  for deb in "$build"/*.deb; do
    echo "== $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
  done

  overlay=$(mktemp -d)
  trap 'rm -rf "$overlay"' EXIT
  if unshare -m true 2>/dev/null; then
    # Others may run apt at the same time: the lower layers stay still
    # while the overlays are in use.
    exec 9>/tmp/apt.lock
    flock 9
    unshare -m --propagation private env MORLANK_DEB_STAGE=install MORLANK_DEB_BUILD="$build" \
      MORLANK_DEB_OVERLAY="$overlay" bash "$0"
  else
    echo "check-debian-package: no mount namespace, installing into the system itself"
    MORLANK_DEB_STAGE=install MORLANK_DEB_BUILD="$build" bash "$0"
  fi
  exit
fi

# --- From here on: installing, using and removing the packages. ---
if [ -n "${MORLANK_DEB_OVERLAY:-}" ]; then
  for d in usr etc var; do
    mkdir -p "$MORLANK_DEB_OVERLAY/$d.upper" "$MORLANK_DEB_OVERLAY/$d.work"
    mount -t overlay overlay \
      -o "lowerdir=/$d,upperdir=$MORLANK_DEB_OVERLAY/$d.upper,workdir=$MORLANK_DEB_OVERLAY/$d.work" "/$d"
  done
fi

packages=()
for deb in "$build"/*.deb; do packages+=("$(dpkg-deb -f "$deb" Package)"); done
cleanup() {
  # Whatever failed, the system is left without the packages.
  apt-get remove -y -qq "${packages[@]}" >/dev/null 2>&1 || true
}
trap cleanup EXIT

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq --no-install-recommends "$build"/*.deb >/dev/null 2>&1 ||
  apt-get install -y --no-install-recommends "$build"/*.deb
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" | grep -q "install ok installed" || fail "$p is not installed"
done
installed=$(mktemp)
# Only the files and links: the directories (/usr, /usr/lib...) are shared.
dpkg -L "${packages[@]}" | while IFS= read -r f; do
  if [ -L "$f" ] || [ -f "$f" ]; then echo "$f"; fi
done >"$installed"
echo "installed: ${packages[*]} ($(wc -l <"$installed") files)"

# The outside project, with nothing pointing it at a build tree.
work=$build/consumer
rm -rf "$work"
for way in cmake pkgconfig; do
  with=OFF
  [ "$way" = pkgconfig ] && with=ON
  env -u PKG_CONFIG_PATH -u PKG_CONFIG_LIBDIR -u CMAKE_PREFIX_PATH \
    cmake -S tests/consumer -B "$work/$way" -DGULVEX_WITH_PKGCONFIG=$with >/dev/null
  cmake --build "$work/$way" >/dev/null
  out=$("$work/$way/gulvex_consumer")
  echo "$way: $out" | tr '\n' ' '; echo
  grep -q "^gulvex_response: [a-z]" <<<"$out" || fail "the consumer ($way) did not answer"
  lib=$(ldd "$work/$way/gulvex_consumer" | awk '/libvartok_gulvex/ {print $3}')
  # /lib and /usr/lib are one directory: compare the resolved files.
  [ -n "$lib" ] && xargs -r readlink -f <"$installed" | grep -qx "$(readlink -f "$lib")" ||
    fail "the consumer ($way) loads '$lib', not the installed library"
done
grep -q '^gulvex_DIR:PATH=/usr/' "$work/cmake/CMakeCache.txt" || fail "find_package(gulvex) did not use the installed package"

morlank --help | grep -q doctor || fail "the installed morlank does not run"

# The jar records where the installed native libraries are.
jar=$(grep '/vartok-gulvex\.jar$' "$installed" || true)
if [ -n "$jar" ]; then
  python3 -c 'import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read("org/vartok/util/gulvex/installation.properties").decode())' "$jar" |
    while IFS='=' read -r name file; do
      grep -qx "$file" "$installed" || fail "the jar records $file for $name, which the packages do not install"
    done
fi

# The README's Java example, as printed, against the installed jar only.
if [ -x scripts/readme-java-example.sh ] && grep -q 'share/java/vartok-gulvex.jar' "$installed"; then
  bash scripts/readme-java-example.sh /usr/share/java/vartok-gulvex.jar
fi

trap - EXIT
apt-get remove -y -qq "${packages[@]}" >/dev/null
left=0
while IFS= read -r f; do
  if [ -e "$f" ] || [ -L "$f" ]; then echo "left after apt-get remove: $f" >&2; left=1; fi
done <"$installed"
# The library packages keep their ldconfig postrm until a purge (dpkg's
# config-files state); they have no configuration files, so nothing of
# theirs stays on the disk.
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || echo not-installed)
  case "$status" in
    not-installed) ;;
    config-files) [ -z "$(dpkg-query -W -f='${Conffiles}' "$p")" ] ||
                    { echo "$p left configuration files after apt-get remove" >&2; left=1; } ;;
    *) echo "$p is still $status after apt-get remove" >&2; left=1 ;;
  esac
done
dpkg --purge "${packages[@]}" >/dev/null 2>&1 || true
rm -f "$installed"
[ $left -eq 0 ] || fail "apt-get remove left files behind"
echo "check-debian-package: installed, used and removed cleanly"
