#!/usr/bin/env bash
# Builds the library and its benchmarks in build-bench and prints the
# figures: cached and cold dialog calls against popen of the same command
# lines and against starting the dialog program directly, the processes each
# side starts, the memory the library holds between calls, and the
# notification sent over the session bus against the same call by hand.  Arguments
# go to the benchmark (--quick: a few rounds, rough figures; --smoke: the
# same as a check, where with CI=true the process counts must be taken).  The exit status is 1 only
# when the measurement itself went wrong, never for a figure above target.
# The process counts need strace; it is installed when missing and run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v strace >/dev/null && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
  apt-get install -y -qq --no-install-recommends strace >/dev/null || true
fi
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DMORLANK_BUILD_BENCH=ON \
  -DBUILD_TESTING=OFF -DMORLANK_BUILD_CLI=OFF -DMORLANK_BUILD_JAVA=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target gulvex_bench gulvex_dbus_bench gulvex_portal_bench >/dev/null
# Every child of the benchmark is ended after 60 s; the whole run after 170 s.
status=0
timeout 170 build-bench/bench/gulvex_bench "$@" || status=$?
# The notifications sent over the session bus (a private bus of its own).
timeout 60 build-bench/bench/gulvex_dbus_bench "$@" || status=$?
echo
# The file chooser portal (a private bus and the stand-in portal).
timeout 60 build-bench/bench/gulvex_portal_bench "$@" || status=$?
exit "$status"
