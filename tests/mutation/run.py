#!/usr/bin/env python3
"""Mutation check: small deliberate faults made in a copy of the source, one at
a time, each of which the tests must notice.

For every mutant of mutants.txt the script replaces one exact piece of text in
one file of the copy, builds it, and runs the tests named for it (a ctest
regular expression over the fast suite, or the real-program tests where only
they can tell).  A mutant whose tests all pass has survived: that is a failure
unless the list accepts it, with its reason.  A mutant whose text is no longer
found exactly once in its file is stale and fails the run as well, so that
whoever moves or rewrites the code brings the list along.

    run.py                   every mutant
    run.py --budget 330      a seeded random sample that fits in the time
    run.py --seed 7 ...      the same sample again
    run.py --only ID ...     the named mutants
    run.py --list            checks the list and prints it, builds nothing
"""
import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
# The programs the named tests run: the fast suite, the hostile-text matrix
# and the real-program suite with its calling program.
# The tool and its own tests too: the tool's mutants are told apart by them.
TARGETS = ["vartok_gulvex", "unit_tests", "hostile_matrix_tests", "e2e_call", "e2e_tests", "morlank", "cli_tests"]
FIELDS = ("file", "find", "replace", "tests", "then", "accept", "why")


class Mutant:
    def __init__(self, ident, line):
        self.id = ident
        self.line = line
        self.file = self.find = self.tests = None
        self.replace = ""
        self.accept = None
        self.why = None
        self.then = None

    def __str__(self):
        return self.id


def load(path):
    mutants, current = [], None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line.startswith("== "):
                current = Mutant(line[3:].strip(), number)
                mutants.append(current)
                continue
            match = re.match(r"^(\w+\+?):(?: (.*))?$", line)
            key = match.group(1) if match else None
            if current is None or key not in FIELDS + ("find+", "replace+"):
                sys.exit(f"{path}:{number}: expected '== ID' or one of {', '.join(FIELDS)} followed by ':'")
            value = match.group(2) or ""
            if key.endswith("+"):
                # A continuation: the piece goes on on a new line.
                key = key[:-1]
                setattr(current, key, (getattr(current, key) or "") + "\n" + value)
            else:
                setattr(current, key, value if key in ("find", "replace") else value.strip())
    problems = []
    seen = set()
    for m in mutants:
        if m.id in seen:
            problems.append(f"{m.id}: the name is used twice")
        seen.add(m.id)
        for key in ("file", "find", "tests"):
            if not getattr(m, key):
                problems.append(f"{m.id} (line {m.line}): no {key}")
        if m.find is not None and m.find == m.replace:
            problems.append(f"{m.id}: the replacement changes nothing")
    return mutants, problems


def stale(mutants, root):
    """The mutants whose text is not found exactly once in their file."""
    out = []
    for m in mutants:
        path = os.path.join(root, m.file)
        if not os.path.isfile(path):
            out.append(f"{m.id}: {m.file} does not exist")
            continue
        with open(path, encoding="utf-8") as f:
            count = f.read().count(m.find)
        if count != 1:
            out.append(f"{m.id}: the text is found {count} times in {m.file}, not once: {m.find!r}")
    return out


def run(cmd, log, timeout=None, **kw):
    """The command's exit status, or None when it ran out of `timeout`
    seconds (it is stopped, with everything it started)."""
    with open(log, "a") as out:
        out.write("$ " + " ".join(cmd) + "\n")
        out.flush()
        process = subprocess.Popen(cmd, stdout=out, stderr=subprocess.STDOUT, start_new_session=True, **kw)
        try:
            return process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            return None
        except BaseException:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            raise


def copy_source(dest):
    listed = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=ROOT,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if listed.returncode == 0:
        files = listed.stdout.decode().split("\0")
    else:  # not a git checkout: everything but the build directories
        files = []
        for top, dirs, names in os.walk(ROOT):
            dirs[:] = [d for d in dirs if not (top == ROOT and (d.startswith("build") or d == ".git"))]
            files += [os.path.relpath(os.path.join(top, n), ROOT) for n in names]
    for name in filter(None, files):
        src = os.path.join(ROOT, name)
        if not os.path.lexists(src) or os.path.isdir(src):
            continue
        target = os.path.join(dest, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(src, target, follow_symlinks=False)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--list-file", default=os.path.join(HERE, "mutants.txt"))
    parser.add_argument("--budget", type=float, default=0,
                        help="seconds for the whole run; a seeded sample of the mutants that fits (0: all)")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--only", nargs="*", default=None)
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--jobs", type=int, default=min(os.cpu_count() or 4, 8))
    parser.add_argument("--work", default=None, help="work directory (kept); a temporary one otherwise")
    args = parser.parse_args()
    started = time.monotonic()
    # A stopped run still puts the changed file back (the finally below).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(3))

    mutants, problems = load(args.list_file)
    problems += stale(mutants, ROOT)
    if problems:
        print("mutation list: stale or malformed mutants:", *problems, sep="\n  ")
        return 2
    if args.list:
        for m in mutants:
            then = f" then [{m.then}]" if m.then else ""
            print(f"{m.id:32} {m.file}  [{m.tests}]{then}" + ("  (accepted survivor)" if m.accept else ""))
        return 0

    chosen = mutants
    if args.only is not None:
        unknown = set(args.only) - {m.id for m in mutants}
        if unknown:
            print("no such mutants:", *sorted(unknown))
            return 2
        chosen = [m for m in mutants if m.id in args.only]
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 30)
    if args.budget:
        chosen = list(chosen)
        random.Random(seed).shuffle(chosen)
        print(f"mutation: seed {seed} (run.py --seed {seed} --budget {args.budget:g} repeats this sample)")

    work = args.work or tempfile.mkdtemp(prefix="morlank-mutation-")
    os.makedirs(work, exist_ok=True)
    src, build, log = os.path.join(work, "src"), os.path.join(work, "build"), os.path.join(work, "log")
    shutil.rmtree(src, ignore_errors=True)
    copy_source(src)
    print(f"mutation: copy and build in {work} (log: {log})", flush=True)
    if run(["cmake", "-S", src, "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DMORLANK_BUILD_JAVA=OFF",
            "-DMORLANK_BUILD_BENCH=OFF", "-DBUILD_TESTING=ON"], log) or run(["cmake", "--build", build, f"-j{args.jobs}", "--target", *TARGETS], log):
        print("mutation: the unchanged copy does not build; see", log)
        return 2
    first = time.monotonic() - started

    survivors, accepted, broken, done, unfinished = [], [], [], [], []
    longest = 0.0
    for m in chosen:
        elapsed = time.monotonic() - started
        if args.budget and done and elapsed + max(longest, 20) > args.budget:
            break
        t0 = time.monotonic()
        path = os.path.join(src, m.file)
        with open(path, encoding="utf-8") as f:
            original = f.read()
        with open(path, "w", encoding="utf-8") as f:
            f.write(original.replace(m.find, m.replace, 1))
        try:
            if run(["cmake", "--build", build, f"-j{args.jobs}", "--target", *TARGETS], log):
                broken.append(m)
                verdict = "does not build"
            else:
                # The quick tests first; the slower ones (the hostile-text
                # matrix, the real programs) only when those all pass.
                status = 0
                for regex in filter(None, (m.tests, m.then)):
                    left = args.budget - (time.monotonic() - started) if args.budget else None
                    status = run(["ctest", "--test-dir", build, "-R", regex, f"-j{args.jobs}", "--no-tests=error",
                                  "--stop-on-failure", "--timeout", "300"], log, timeout=left,
                                 env=dict(os.environ, CI=os.environ.get("CI", "true")))
                    if status != 0:
                        break
                if status is None:
                    unfinished.append(m)
                    verdict = "not finished in the time left (not counted)"
                elif status:
                    verdict = "killed"
                elif m.accept:
                    accepted.append(m)
                    verdict = "survived (accepted: " + m.accept + ")"
                else:
                    survivors.append(m)
                    verdict = "SURVIVED"
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)
        took = time.monotonic() - t0
        longest = max(longest, took)
        done.append(m)
        print(f"  {m.id:32} {verdict}  ({took:.0f} s)", flush=True)
    # Leave the copy built as it was.
    run(["cmake", "--build", build, f"-j{args.jobs}", "--target", *TARGETS], log)

    total = time.monotonic() - started
    done = [m for m in done if m not in unfinished]
    print(f"mutation: {len(done)} of {len(mutants)} mutants run in {total:.0f} s (first build {first:.0f} s), "
          f"{len(survivors)} survived, {len(accepted)} accepted survivors, {len(broken)} did not build")
    if survivors:
        print("surviving mutants (the tests named for them passed with the fault in place):")
        for m in survivors:
            print(f"  {m.id}: {m.file}: {m.find!r} -> {m.replace!r}  [{m.tests}] [{m.then or ''}]")
    if broken:
        print("mutants that do not build (mend the replacement):", *[m.id for m in broken])
    if not args.work and not survivors and not broken:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if survivors or broken else 0


if __name__ == "__main__":
    sys.exit(main())
