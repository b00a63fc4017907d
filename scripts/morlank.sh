#!/usr/bin/env bash
# Builds the library and the morlank tool, then runs it with the given
# arguments ("doctor" when none are given).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --build-only
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target morlank >/dev/null
if [ $# -eq 0 ]; then set -- doctor; fi
exec build/cli/morlank "$@"
