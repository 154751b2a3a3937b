#!/usr/bin/python3
"""Holds two builds of marrowby-dump to the same output, byte for byte.

A change meant to keep behaviour runs this with the dump built before it and
the dump built after it. Every PE file of the machine (the differential
checks' roots), and cuts of each at 300 bytes, 1 KiB and half its size, are
dumped by both in the text form, --json and --jsonl; standard output,
standard error and the exit status must be equal. Prints the counts and the
first differences; exits 1 when any run differs. With --stdout-only, for a
change that rewords the messages on standard error, standard error is left
out of the comparison (and the inputs whose messages differ are counted).

    tools/check/same_dump.py --before OLD_DUMP --after NEW_DUMP [--stdout-only] [ROOT...]
"""

import argparse
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "differential"))

from pe_files import find_pe_files  # noqa: E402

DEFAULT_ROOTS = [
    "/usr/lib/x86_64-linux-gnu/wine",
    "/usr/lib/wine",
    "/usr/i686-w64-mingw32",
    "/usr/x86_64-w64-mingw32",
    "/usr/lib/gcc/x86_64-w64-mingw32",
    "/usr/lib/gcc/i686-w64-mingw32",
    "/usr/share",
    "/root/.pyenv",
    "/opt",
]
FORMS = [[], ["--json"], ["--jsonl"]]


def run(dump, form, path):
    result = subprocess.run([dump, *form, path], capture_output=True,
                            env={"LANG": "C.UTF-8", "PATH": "/usr/bin:/bin"})
    return result.returncode, result.stdout, result.stderr


def cuts_of(path, folder):
    """The file cut at 300 bytes, 1 KiB and half its size (when shorter)."""
    with open(path, "rb") as f:
        data = f.read()
    made = []
    for size in sorted({300, 1024, len(data) // 2}):
        if 0 < size < len(data):
            cut = os.path.join(folder, "%d-%s" % (size, os.path.basename(path)))
            with open(cut, "wb") as f:
                f.write(data[:size])
            made.append(cut)
    return made


def compare(before, after, path, stdout_only):
    """The forms in which the two dumps of `path` differ, and whether their
    standard error differs in any form."""
    differing = []
    messages_differ = False
    for form in FORMS:
        status_a, out_a, err_a = run(before, form, path)
        status_b, out_b, err_b = run(after, form, path)
        messages_differ = messages_differ or err_a != err_b
        if (status_a, out_a) != (status_b, out_b) or (not stdout_only and err_a != err_b):
            differing.append(" ".join(form) or "text")
    return differing, messages_differ


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--before", required=True)
    parser.add_argument("--after", required=True)
    parser.add_argument("--stdout-only", action="store_true",
                        help="compare standard output and the status alone")
    parser.add_argument("roots", nargs="*")
    args = parser.parse_args()
    files = find_pe_files(args.roots or DEFAULT_ROOTS)
    with tempfile.TemporaryDirectory() as folder:
        jobs = []
        for index, path in enumerate(files):
            sub = os.path.join(folder, str(index))
            os.mkdir(sub)
            jobs.append(path)
            jobs.extend(cuts_of(path, sub))
        with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            results = list(pool.map(
                lambda p: (p, *compare(args.before, args.after, p, args.stdout_only)), jobs))
    bad = [(p, d) for p, d, _ in results if d]
    print("%d PE files, %d runs of %d inputs (files and cuts) in %d forms: %d inputs differ"
          % (len(files), len(jobs) * len(FORMS), len(jobs), len(FORMS), len(bad)))
    if args.stdout_only:
        print("standard error left out: it differs for %d inputs"
              % sum(1 for _, _, m in results if m))
    for path, forms in bad[:20]:
        print("differs: %s (%s)" % (path, ", ".join(forms)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
