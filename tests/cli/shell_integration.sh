#!/usr/bin/env bash
# The man page and the bash completion as `cmake --install` put them under
# PREFIX: the page renders without a warning, the completion registers
# itself and completes commands and values.
set -euo pipefail
prefix=$1
page=$prefix/share/man/man1/morlank.1.gz
completion=$prefix/share/bash-completion/completions/morlank

warnings=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null; gzip -dc "$page" | LC_ALL=C groff -man -ww -z 2>&1)
[ -z "$warnings" ] || { echo "man page warnings: $warnings"; exit 1; }
rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
for part in "EXIT STATUS" "64" "69" "128+N"; do
  grep -qF -- "$part" <<<"$rendered" || { echo "man page lacks: $part"; exit 1; }
done

# shellcheck source=/dev/null
source "$completion"
complete -p morlank | grep -q -- "-F _morlank" || { echo "completion not registered"; exit 1; }
check() {  # the words typed so far, then what the last one completes to
  local expected=$1; shift
  COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=()
  _morlank
  [ "${COMPREPLY[*]}" = "$expected" ] || { echo "completing '$*': '${COMPREPLY[*]}', not '$expected'"; exit 1; }
}
check "message" morlank mes
check "yesno yesnocancel" morlank message --type y
check "info warning error" morlank notify --icon ""
check "--multiple" morlank open --mu
check "--print-answer" morlank message --pr
check "--json" morlank doctor --j
echo "man page and completion in order"
