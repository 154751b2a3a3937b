#!/usr/bin/python3
"""Dumps every PE file of the machine in one `marrowby-dump --jsonl` run,
queries the JSON Lines with DuckDB and checks the answer against the dump's
`--json` output, one run per file.

Checked:
  * the run writes one line per file, in argument order, each a JSON object
    whose "file" is the argument; DuckDB sees every file exactly once;
  * each line's status is the exit status of `--json` on that file alone, a
    dumped file's line holds exactly what `--json` writes for it, and a failed
    file's line holds its window message (and the agreed reason, for the
    failures made here on purpose);
  * the run's exit status is that of the first file that failed;
  * DuckDB's ten functions imported most often, with their counts, are those
    counted from the `--json` objects with the standard library.

The failures made on purpose (a missing file, a folder, an empty file, a text
file) stand among the machine's files, so that the files after them are seen
to be dumped still.
"""
import argparse
import json
import os
import subprocess
import sys
import time
from collections import Counter
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "differential"))

from dump_vs_pefile import DEFAULT_ROOTS  # noqa: E402  (the roots the pefile check searches)
from pe_files import find_pe_files  # noqa: E402

LOAD_FAILED = "载入文件失败!"
NOT_PE = "无效的PE文件!"
CHANGED = "the file changed while it was being read"
ERROR_TEXTS = {1: LOAD_FAILED, 2: NOT_PE, 75: CHANGED}

# What a thunk row's hint column holds when the row names no function.
NOT_A_NAME = ("-", "Ord:", "MemAddr:")


class Check:
    def __init__(self):
        self.failures = []

    def expect(self, condition, message):
        if not condition:
            self.failures.append(message)
        return condition


def planted_failures(work):
    """Files that cannot be dumped, each with its status and agreed reason."""
    empty = os.path.join(work, "empty.dll")
    open(empty, "wb").close()
    text = os.path.join(work, "readme.dll")
    with open(text, "w") as f:
        f.write("not a PE file\n")
    return [
        (os.path.join(work, "missing.dll"), 1, "No such file or directory"),
        (work, 1, "Is a directory"),
        (empty, 1, "empty file"),
        (text, 2, None),
    ]


def with_failures(pe_files, failures):
    """The machine's files with the failures spread among them: one near the
    start, the others further on."""
    files = list(pe_files)
    for index, (path, _, _) in enumerate(failures):
        files.insert(min(len(files), 1 + index * max(1, len(files) // len(failures))), path)
    return files


def run_jsonl(dump, files, out_path):
    """One process for all files; returns its exit status and seconds taken."""
    started = time.monotonic()
    with open(out_path, "wb") as out:
        run = subprocess.run([dump, "--jsonl"] + files, stdout=out, stderr=subprocess.DEVNULL)
    return run.returncode, time.monotonic() - started


def lone_json(job):
    """`--json` on one file: its exit status and the object (None on failure)."""
    dump, path = job
    run = subprocess.run([dump, "--json", path], capture_output=True)
    if run.returncode != 0:
        return run.returncode, None
    return 0, json.loads(run.stdout.decode("utf-8"))


def lone_runs_in_order(pool, dump, files, batch=32):
    """(index, path, lone_json result) for every file in order, with at most
    a batch of parsed dumps held at once (a line can be tens of megabytes)."""
    for start in range(0, len(files), batch):
        chunk = files[start:start + batch]
        for offset, result in enumerate(pool.map(lone_json, [(dump, path) for path in chunk])):
            yield start + offset, chunk[offset], result


def named_functions(dump_object):
    """The names of the thunk rows that import a function by name."""
    imports = dump_object.get("imports")
    if not imports:
        return []
    return [row[3] for rows in imports["thunks"] for row in rows
            if row[2] not in NOT_A_NAME and row[3] != ""]


def top_ten(counts):
    return sorted(counts.items(), key=lambda item: (-item[1], item[0].encode("utf-8")))[:10]


def check_lines(c, dump, files, jsonl_path, failures):
    """Line by line against `--json` on each file alone; returns the
    statuses in argument order and the count of imported names."""
    planted = {path: (status, reason) for path, status, reason in failures}
    statuses = []
    counts = Counter()
    with open(jsonl_path, "rb") as lines, ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        for index, path, (status, lone) in lone_runs_in_order(pool, dump, files):
            raw = lines.readline()
            if not c.expect(raw.endswith(b"\n"), "line %d (%s): missing" % (index + 1, path)):
                return statuses, counts
            line = json.loads(raw.decode("utf-8"))
            statuses.append(line.get("status"))
            c.expect(line.get("file") == path,
                     "line %d: file %r, expected %r" % (index + 1, line.get("file"), path))
            c.expect(line.get("status") == status,
                     "%s: status %r in the line, %d alone" % (path, line.get("status"), status))
            if status == 0:
                counts.update(named_functions(lone))
                members = {key: value for key, value in line.items() if key not in ("file", "status")}
                c.expect(members == lone, "%s: the line differs from --json alone" % path)
                c.expect(list(line)[0] == "file" and list(line)[-1] == "status",
                         "%s: \"file\" must come first and \"status\" last" % path)
                continue
            c.expect(line.get("error") == ERROR_TEXTS.get(status),
                     "%s: error %r for status %d" % (path, line.get("error"), status))
            c.expect(set(line) <= {"file", "error", "reason", "status"},
                     "%s: members %s in a failed file's line" % (path, sorted(line)))
            if path in planted:
                want_status, want_reason = planted[path]
                c.expect(status == want_status, "%s: status %d, expected %d" % (path, status, want_status))
                c.expect(line.get("reason") == want_reason,
                         "%s: reason %r, expected %r" % (path, line.get("reason"), want_reason))
        extra = lines.read()
        c.expect(extra == b"", "%d bytes after the last file's line" % len(extra))
    return statuses, counts


def check_duckdb(c, files, statuses, answer):
    """DuckDB's view of the files: each exactly once, with the line's status."""
    seen = {row["file"]: row for row in answer["files"]}
    for path, status in zip(files, statuses):
        row = seen.get(path)
        if not c.expect(row is not None, "DuckDB: %s not found" % path):
            continue
        c.expect(int(row["lines"]) == 1, "DuckDB: %s in %s lines" % (path, row["lines"]))
        c.expect(row["status"] == status, "DuckDB: %s status %r, line %r" % (path, row["status"], status))
    for path in sorted(set(seen) - set(files)):
        c.expect(False, "DuckDB: a line for %s, which was not given" % path)


def print_table(title, rows):
    print(title)
    width = max([len(name) for name, _ in rows] + [8])
    print("  %-*s  %s" % (width, "function", "imports"))
    for name, count in rows:
        print("  %-*s  %7d" % (width, name, count))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dump", required=True, help="the marrowby-dump executable")
    parser.add_argument("--work", required=True, help="an empty folder for the JSON Lines and the planted files")
    parser.add_argument("--jsonl", help="where to keep the JSON Lines (default: in --work)")
    parser.add_argument("paths", nargs="*", help="files or folders (default: the usual places)")
    args = parser.parse_args()

    work = os.path.abspath(args.work)
    failures = planted_failures(work)
    pe_files = find_pe_files(args.paths or DEFAULT_ROOTS)
    files = with_failures(pe_files, failures)
    jsonl_path = args.jsonl or os.path.join(work, "dump.jsonl")

    exit_status, seconds = run_jsonl(args.dump, files, jsonl_path)
    with open(jsonl_path, "rb") as f:
        line_count = sum(1 for _ in f)
    size = os.path.getsize(jsonl_path)
    print("one run: %s --jsonl FILE... (%d files): exit status %d, %d lines, %d bytes, %.1f s"
          % (os.path.basename(args.dump), len(files), exit_status, line_count, size, seconds))

    if exit_status == 64 and line_count == 0:
        print("FAIL: %s refused the command line (status 64): a build without --jsonl?" % args.dump)
        return 1

    query = subprocess.run(["node", os.path.join(HERE, "query.mjs"), jsonl_path],
                           capture_output=True, text=True)
    if query.returncode != 0:
        sys.stderr.write(query.stderr)
        print("FAIL: the DuckDB query failed (status %d)" % query.returncode)
        return 1
    answer = json.loads(query.stdout)
    print("\nDuckDB %s, over the JSON Lines:\n%s;\n\n%s;" % (answer["duckdb"], answer["sql"]["view"],
                                                           answer["sql"]["top"]))
    duckdb_top = [(row["function"], int(row["imports"])) for row in answer["top"]]
    print_table("\nthe ten functions imported most often (DuckDB):", duckdb_top)

    c = Check()
    statuses, counts = check_lines(c, args.dump, files, jsonl_path, failures)
    check_duckdb(c, files, statuses, answer)
    expected_top = top_ten(counts)
    c.expect(duckdb_top == expected_top, "DuckDB's top ten %r, --json's %r" % (duckdb_top, expected_top))
    c.expect(int(answer["named"]["named"]) == sum(counts.values()),
             "named thunk rows: DuckDB %s, --json %d" % (answer["named"]["named"], sum(counts.values())))
    first_failure = next((status for status in statuses if status != 0), 0)
    c.expect(exit_status == first_failure,
             "exit status %d, the first failed file's %d" % (exit_status, first_failure))
    c.expect(len(pe_files) > 0 and counts, "no PE file with imports found")

    by_status = Counter(statuses)
    print("\nfiles: %d (%d found starting with MZ, %d failures planted), lines: %d"
          % (len(files), len(pe_files), len(failures), line_count))
    print("dumped: %d, failed: %d (%s)" % (by_status[0], len(statuses) - by_status[0],
                                            ", ".join("status %s: %d" % (s, n) for s, n in sorted(
                                                (s, n) for s, n in by_status.items() if s != 0))))
    print("thunk rows: %s, naming a function: %s (DuckDB); naming a function: %d (--json, one run per file)"
          % (answer["named"]["thunk_rows"], answer["named"]["named"], sum(counts.values())))
    print("top ten from --json:  %s" % ", ".join("%s %d" % item for item in expected_top))
    for failure in c.failures[:50]:
        print("MISMATCH " + failure)
    print("mismatches: %d" % len(c.failures))
    if c.failures:
        print("FAIL: the JSON Lines, DuckDB and --json disagree")
        return 1
    print("bulk check: DuckDB over --jsonl agrees with --json")
    return 0


if __name__ == "__main__":
    sys.exit(main())
