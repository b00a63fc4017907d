#!/usr/bin/env bash
# Builds the Debian packages with CPack (tests off, installing under /usr),
# checks their dependencies, stripped binaries, -dbgsym packages, sizes and
# lintian's report, installs them with apt-get, builds the outside project tests/consumer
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
# Under pipefail a "| grep -q" fails at random: grep leaves at its first
# match and the writer before it may then die of SIGPIPE.  Every grep in a
# pipeline below reads its whole input.
cd "$(dirname "$0")/.."
build=${MORLANK_DEB_BUILD:-${1:-build-deb}}
build=$(cd "$(dirname "$build")" && pwd)/$(basename "$build")
fail() { echo "check-debian-package: $*" >&2; exit 1; }

# What the packages hold and what they need, before any is installed: the
# dependencies a distribution's user relies on, every binary stripped with
# its debug information in the -dbgsym package beside it (found by build
# id), the sizes, and what lintian says.
check_packages() {
  local version deb f id size dir
  version=$(dpkg-deb -f "$build/libvartok-gulvex3_"*.deb Version)
  for deb in "$build"/*.deb "$build"/*.ddeb; do
    [ -e "$deb" ] || fail "no $deb"
    echo "== $(basename "$deb"): $(stat -c %s "$deb") bytes"
    dpkg-deb -f "$deb" Depends Recommends | sed 's/^/   /'
  done
  field_has() {  # package field text
    dpkg-deb -f "$build/$1_"*.deb "$2" | grep -F -- "$3" >/dev/null || fail "$1: $2 lacks '$3': $(dpkg-deb -f "$build/$1_"*.deb "$2")"
  }
  # Without one of these the dialogs fall back on xmessage or a terminal.
  field_has libvartok-gulvex3 Recommends "zenity | kdialog | yad"
  field_has morlank Depends "libvartok-gulvex3 (= $version)"
  field_has libvartok-gulvex-dev Depends "libvartok-gulvex3 (= $version)"
  if ls "$build"/libvartok-gulvex-java_*.deb >/dev/null 2>&1; then
    field_has libvartok-gulvex-java Depends "libvartok-gulvex3 (= $version)"
    field_has libvartok-gulvex-java Depends "default-jre-headless (>= 2:1.17) | java17-runtime-headless"
  fi

  dir=$(mktemp -d)
  for deb in "$build"/*.deb; do dpkg-deb -x "$deb" "$dir/files"; done
  for deb in "$build"/*.ddeb; do dpkg-deb -x "$deb" "$dir/debug"; done
  local binaries=()
  mapfile -t binaries < <(find "$dir/files" -type f -exec sh -c 'file -b "$1" | grep -q "^ELF"' sh {} \; -print | sort)
  [ ${#binaries[@]} -ge 2 ] || fail "the packages hold ${#binaries[@]} binaries"
  for f in "${binaries[@]}"; do
    name=${f#"$dir/files"}
    ! readelf -S --wide "$f" | grep -E ' \.(symtab|debug_[a-z]+) ' >/dev/null || fail "$name is not stripped"
    id=$(readelf -n "$f" | sed -n 's/^ *Build ID: //p')
    [ -n "$id" ] || fail "$name has no build id"
    readelf -S --wide "$dir/debug/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" 2>/dev/null |
      grep ' \.debug_info ' >/dev/null || fail "no debug information of $name (build id $id) in the -dbgsym packages"
    size=$(stat -c %s "$f")
    echo "   $name: $size bytes, stripped, debug information in -dbgsym"
    # A binary ten times this size carries a second copy of the library
    # or its debug information.
    [ "$size" -le 1048576 ] || fail "$name is $size bytes, more than 1 MiB"
  done
  f=$(printf '%s\n' "${binaries[@]}" | grep '/bin/morlank$') || fail "no morlank in the packages"
  readelf -d "$f" | grep -F '[libvartok_gulvex.so.3]' >/dev/null || fail "morlank does not load libvartok_gulvex.so.3"
  ! readelf -d "$f" | grep -E 'R(UN)?PATH' >/dev/null || fail "morlank carries a run path: $(readelf -d "$f" | grep PATH)"
  rm -rf "$dir"

  # What lintian still reports, each for the reason the README gives
  # (Debian packages); anything else fails.
  command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh)"
  local report tag unexpected=0
  report=$(lintian --allow-root --tag-display-limit 0 "$build"/*.deb "$build"/*.ddeb 2>&1 || true)
  while IFS= read -r tag; do
    case "$tag" in
      "") ;;
      *": no-copyright-file"|*": no-changelog "*) ;;
      *"-dbgsym: md5sums-lists-nonexistent-file "*|*"-dbgsym: file-missing-in-md5sums "*) ;;
      "W: libvartok-gulvex3: maintscript-calls-ldconfig "*|"W: libvartok-gulvex-java: maintscript-calls-ldconfig "*) ;;
      "W: libvartok-gulvex-java: needless-dependency-on-jre") ;;
      "W: libvartok-gulvex-java: bad-jar-name "*) ;;
      "W: libvartok-gulvex-java: package-name-doesnt-match-sonames "*) ;;
      "W: libvartok-gulvex-java: link-to-shared-library-in-wrong-package "*) ;;
      *) echo "lintian: $tag" >&2; unexpected=1 ;;
    esac
  done < <(grep -E '^[EW]: ' <<<"$report")
  [ $unexpected -eq 0 ] || fail "lintian reports more than the README lists"
  echo "lintian: $(grep -cE '^[EW]: ' <<<"$report" || true) known tags, nothing else"
}

if [ "${MORLANK_DEB_STAGE:-}" != install ]; then
  [ "$(id -u)" -eq 0 ] || fail "needs root (apt-get install)"
  rm -rf "$build"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" -j"${JOBS:-4}" >/dev/null
  (cd "$build" && cpack -G DEB >/dev/null)
  ls "$build"/*.deb >/dev/null 2>&1 || fail "cpack made no package"
  check_packages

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
  dpkg-query -W -f='${Status}' "$p" | grep "install ok installed" >/dev/null || fail "$p is not installed"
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
  [ -n "$lib" ] && xargs -r readlink -f <"$installed" | grep -x "$(readlink -f "$lib")" >/dev/null ||
    fail "the consumer ($way) loads '$lib', not the installed library"
done
grep -q '^gulvex_DIR:PATH=/usr/' "$work/cmake/CMakeCache.txt" || fail "find_package(gulvex) did not use the installed package"

morlank --help | grep doctor >/dev/null || fail "the installed morlank does not run"
# The tool's probes come through the installed library's interface.
morlank doctor | grep '^message ' >/dev/null || fail "the installed morlank doctor does not report"
lib=$(ldd "$(command -v morlank)" | awk '/libvartok_gulvex/ {print $3}')
[ -n "$lib" ] && xargs -r readlink -f <"$installed" | grep -x "$(readlink -f "$lib")" >/dev/null ||
  fail "the installed morlank loads '$lib', not the installed library"

# The jar records where the installed native libraries are.
jar=$(grep '/vartok-gulvex\.jar$' "$installed" || true)
if [ -n "$jar" ]; then
  python3 -c 'import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read("org/vartok/util/gulvex/installation.properties").decode())' "$jar" |
    while IFS='=' read -r name file; do
      grep -qx "$file" "$installed" || fail "the jar records $file for $name, which the packages do not install"
    done
fi

# The README's Java example, as printed, against the installed jar only.
if [ -n "$jar" ]; then
  bash scripts/readme-java-example.sh
elif [ "${CI:-}" = true ]; then
  fail "no jar was packaged (is a JDK installed?)"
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
