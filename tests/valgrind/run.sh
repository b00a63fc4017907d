#!/usr/bin/env bash
# Runs every fault case of dialog_calls under valgrind memcheck, several at
# once: no memory error, no leak (what the library keeps for the life of
# the process stays reachable), and each case's result.  Valgrind does not
# follow the commands the library starts.
set -uo pipefail
program=$1
count=$("$program" --count) || exit 1
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
seq 0 $((count - 1)) | xargs -P "$(nproc)" -I{} sh -c \
  'timeout 300 valgrind --quiet --trace-children=no --leak-check=full --show-leak-kinds=definite,indirect \
     --errors-for-leak-kinds=definite,indirect --error-exitcode=99 "$0" {} >"$1/{}.out" 2>&1; echo $? >"$1/{}.rc"' \
  "$program" "$log"
failed=0
for i in $(seq 0 $((count - 1))); do
  rc=$(cat "$log/$i.rc" 2>/dev/null || echo missing)
  if [ "$rc" != 0 ]; then
    failed=$((failed + 1))
    echo "case $i failed ($rc):"
    cat "$log/$i.out"
  fi
done
echo "$((count - failed)) passed, $failed failed"
[ "$failed" = 0 ]
