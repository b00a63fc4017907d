#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every suite: the fast suite
# with stand-in programs, the suite with the real dialog programs (each test
# starts its own Xvfb, private D-Bus session bus and notification daemon),
# the fault cases under valgrind, the fast suite again under
# AddressSanitizer and UBSan, the threads under ThreadSanitizer, and, as
# root, the real programs once more in a Debian 13 root (zenity 4, Qt 6
# kdialog).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

# What a user who wants only the library builds: tests off, GoogleTest hidden.
JOBS=$jobs bash scripts/build-without-tests.sh build-notests

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" -LE valgrind
# The fault cases under valgrind memcheck (a few minutes at most).
ctest --test-dir build --output-on-failure -L valgrind

# The fast suite once more for each other shell that may be /bin/sh on
# other systems (a private mount namespace makes it so; that needs root).
if [ "$(id -u)" -eq 0 ]; then
  JOBS=$jobs bash scripts/other-shells.sh build
else
  echo "not root: the fast suite under other shells is left out" >&2
fi

# The benchmark, a few rounds: it fails when the measurement itself goes
# wrong (a wrong answer, an unexpected process, other probes than the
# backend order prescribes), never for a figure above its target, which the
# machine's load decides.
bash bench/run.sh --smoke

# Small faults made on purpose in a copy of the source, each of which a test
# must notice: every run checks the whole list for faults whose text has
# moved, and tries a seeded sample of them that fits in about six minutes
# (MUTATION_SEED repeats a sample).
python3 tests/mutation/run.py --budget "${MUTATION_SECONDS:-300}" ${MUTATION_SEED:+--seed "$MUTATION_SEED"}

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMORLANK_SANITIZE=ON -DMORLANK_BUILD_JAVA=OFF -DBUILD_TESTING=ON
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs" -L unit -LE java

# Calls from many threads, blocking and through handles, and the handles'
# cancel and fork cases under ThreadSanitizer (about a minute to build and
# half a minute to run).
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORLANK_SANITIZE_THREAD=ON -DMORLANK_BUILD_JAVA=OFF \
  -DMORLANK_BUILD_CLI=OFF -DBUILD_TESTING=ON
cmake --build build-tsan -j"$jobs" --target unit_tests
ctest --test-dir build-tsan --output-on-failure -j"$jobs" -R '^(Threads|Handles)\.'

# The quote guard, the escaping helpers and the command builders under
# libFuzzer, checked against a real shell, for a bounded time from the seed
# corpora.
cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j"$jobs"
rm -rf build-fuzz/corpus && cp -r tests/fuzz/corpus build-fuzz/corpus
build-fuzz/quote_fuzz -max_total_time="${FUZZ_SECONDS:-60}" -print_final_stats=1 -artifact_prefix=build-fuzz/ build-fuzz/corpus
# The dialogs' command builders, their command lines run by sh with
# recorders in place of the programs.
rm -rf build-fuzz/builder-corpus && cp -r tests/fuzz/builder-corpus build-fuzz/builder-corpus
build-fuzz/builder_fuzz -max_total_time="${FUZZ_SECONDS:-60}" -print_final_stats=1 -artifact_prefix=build-fuzz/ build-fuzz/builder-corpus

# The Debian packages: made with CPack, installed with apt-get (in a private
# mount namespace, so nothing else running sees them), used by the outside
# project through find_package and pkg-config, and removed without a trace.
JOBS=$jobs bash scripts/check-debian-package.sh build-deb

# The real programs of the next Debian release, in a root made (and kept)
# by the script; making and entering a root needs root.
if [ "$(id -u)" -eq 0 ]; then
  bash scripts/debian13.sh
else
  echo "not root: the Debian 13 run is left out" >&2
fi
