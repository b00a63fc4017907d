#!/usr/bin/env bash
# Builds the library and the morlank tool, then runs it with the given
# arguments ("doctor" when none are given).  The tests are not built, so
# GoogleTest need not be installed; the build tree is kept apart from the
# test build's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --build-only
cmake -S . -B build-tool -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build-tool -j"$(nproc)" --target morlank >/dev/null
if [ $# -eq 0 ]; then set -- doctor; fi
exec build-tool/cli/morlank "$@"
