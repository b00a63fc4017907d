#!/bin/sh
# expect.sh STATUS PATTERN COMMAND [ARGS...]
# Runs the command and passes only when it exits with STATUS and its output
# (standard output and error together) matches the extended regular
# expression PATTERN: a run that prints the right words and then fails is a
# failure.
want=$1
pattern=$2
shift 2
out=$("$@" 2>&1)
got=$?
if [ "$got" != "$want" ]; then
    printf 'exit status %s, expected %s; the output:\n%s\n' "$got" "$want" "$out"
    exit 1
fi
if ! printf '%s\n' "$out" | grep -Eq -- "$pattern"; then
    printf 'nothing matches /%s/ in the output:\n%s\n' "$pattern" "$out"
    exit 1
fi
printf '%s\n' "$out"
