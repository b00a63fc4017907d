#!/usr/bin/env bash
# Configures and builds the library, the tool and the Java binding with
# -DBUILD_TESTING=OFF on a machine where GoogleTest cannot be seen, then
# installs the result into a staging directory: what a user who only wants
# the library does.
#
# GoogleTest is hidden for real, not just left unused: in a private mount
# namespace every directory and file of the GoogleTest packages is covered
# (an empty tmpfs over each directory, /dev/null over each file), so neither
# find_package(GTest) nor an #include <gtest/gtest.h> could find it.  Before
# building, the script proves the cover holds by compiling a file that
# includes gtest.h, which must fail.
#
# Usage: build-without-tests.sh [BUILD_DIR]   (default build-notests)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-notests}

if [ "${MORLANK_GTEST_HIDDEN:-}" != 1 ]; then
  hide=()
  for pkg in libgtest-dev libgmock-dev googletest; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || continue
    while IFS= read -r f; do
      case "$f" in
        */gtest|*/gmock|*/GTest|*/googletest|*/googlemock|*/libgtest*|*/libgmock*|*/gtest.pc|*/gmock.pc|*/gtest_main.pc|*/gmock_main.pc)
          [ -e "$f" ] && hide+=("$f") ;;
      esac
    done < <(dpkg -L "$pkg")
  done
  # A mount namespace of our own: as root directly, otherwise as root of a
  # user namespace.
  if unshare -m true 2>/dev/null; then ns=(unshare -m --propagation private)
  elif unshare -rm true 2>/dev/null; then ns=(unshare -rm --propagation private)
  else
    echo "build-without-tests: no mount namespace available to hide GoogleTest" >&2
    exit 1
  fi
  exec "${ns[@]}" env MORLANK_GTEST_HIDDEN=1 MORLANK_NOTEST_BUILD="$build" bash -c '
    set -euo pipefail
    for f in "$@"; do
      if [ -d "$f" ] && [ ! -L "$f" ]; then mount -t tmpfs -o ro,size=4k none "$f"
      elif [ -f "$f" ] && [ ! -L "$f" ]; then mount --bind /dev/null "$f"
      fi
    done
    exec bash scripts/build-without-tests.sh "$MORLANK_NOTEST_BUILD"' hide "${hide[@]}"
fi

# The cover holds: GoogleTest can be neither included nor found.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf '#include <gtest/gtest.h>\nint main() { return 0; }\n' >"$probe/t.cpp"
if c++ -fsyntax-only "$probe/t.cpp" 2>/dev/null; then
  echo "build-without-tests: GoogleTest is still visible" >&2
  exit 1
fi
printf 'cmake_minimum_required(VERSION 3.16)\nproject(p NONE)\nfind_package(GTest)\nif(GTest_FOUND OR GTEST_FOUND)\n  message(FATAL_ERROR "found")\nendif()\n' >"$probe/CMakeLists.txt"
if ! cmake -S "$probe" -B "$probe/b" >/dev/null 2>&1; then
  echo "build-without-tests: find_package(GTest) still finds GoogleTest" >&2
  exit 1
fi
echo "build-without-tests: GoogleTest is hidden"

rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build "$build" -j"${JOBS:-4}"
if grep -qi '^GTest_DIR:PATH=/' "$build/CMakeCache.txt" || [ -e "$build/tests" ]; then
  echo "build-without-tests: the tests were configured" >&2
  exit 1
fi
rm -rf "$build/stage"
cmake --install "$build" --prefix "$build/stage"
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
for f in bin/morlank include/gulvex.h "$libdir/libvartok_gulvex.so" "$libdir/pkgconfig/gulvex.pc" \
         "$libdir/cmake/gulvex/gulvexConfig.cmake" "$libdir/cmake/gulvex/gulvexConfigVersion.cmake"; do
  if [ ! -e "$build/stage/$f" ]; then
    echo "build-without-tests: $f was not installed" >&2
    exit 1
  fi
done
echo "build-without-tests: configured, built and installed without GoogleTest"
