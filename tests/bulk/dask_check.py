#!/usr/bin/python3
"""Runs the Dask program of docs/bulk.md, the text the page shows, and checks
its parts and its answers against one `marrowby-dump --jsonl` run and the
page's DuckDB statements.

1. The page's commands as written, in a scratch folder with a `corpus` of the
   MinGW-w64 DLLs, a text file and an empty file (while the machine's PE
   files are searched for): `python3 marrowby_dask.py parts corpus` (one
   host), then `dask scheduler`, `dask worker tcp://HOST:8786` and the
   program with `--scheduler`, HOST being the loopback address. Checked: the
   program ends with status 0; the parts are those of the batches, each
   file's line in them exactly once and byte for byte the line of one
   `marrowby-dump -q --jsonl` run over the same files (a failure record for
   the files that fail); its answers are, table for table, those of the
   page's DuckDB statements over that one run's lines.
2. Over every PE file of the machine (those bulk_check.py dumps), with a
   missing file, an empty file and a text file among them, on a LocalCluster
   of two worker processes, in batches of 100 files. A stand-in for the dump
   holds the middle batch once: it writes that batch's first line and waits;
   the part must not bear its name meanwhile. Once another batch's part is
   whole, the worker process running the held batch is killed (SIGKILL).
   Checked as above, and: the held batch was run again; the killed attempt's
   unfinished part was removed, and the program says so.
"""
import argparse
import fcntl
import glob
import json
import os
import re
import shutil
import signal
import socket
import stat
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "differential"))
sys.path.insert(0, os.path.join(ROOT, "tests", "docs"))

from bulk_check import planted_failures, with_failures  # noqa: E402
from dump_vs_pefile import DEFAULT_ROOTS  # noqa: E402
from pe_files import find_pe_files  # noqa: E402
from run_examples import SQL_START, blocks_of_markdown, shell_examples  # noqa: E402

DOC = os.path.join(ROOT, "docs", "bulk.md")
SCRIPT = "scripts/test.d/65-bulk-dask.sh"
PROGRAM_HEAD = "# marrowby_dask.py"
BATCH = 100
SCHEDULER_PORT = 8786
SUMMARY = re.compile(r"^(\d+) files, (\d+) lines in (\d+) parts; (\d+) unfinished parts removed$")
PART_NAME = re.compile(r"^part-\d{5}\.jsonl$")

# Stands in for marrowby-dump on the workers. The batch whose first file is
# HOLD is held once: its first line is written (the part is then half
# there), the worker running it is named, and the stand-in waits until that
# worker is gone. Every other call, and the held batch's second run, is the
# real dump. Each call logs its batch's first file.
STAND_IN = """#!/bin/bash
printf '%%s\\n' "$4" >> %(log)s
if [ "$4" = %(hold)s ] && mkdir %(held)s 2>/dev/null; then
    %(dump)s "$1" "$2" "$3" "$4"
    echo "$PPID" > %(held)s/worker.tmp && mv %(held)s/worker.tmp %(held)s/worker
    for _ in $(seq 1200); do
        kill -0 "$PPID" 2>/dev/null || exit 1
        sleep 0.1
    done
    exit 1
fi
exec %(dump)s "$@"
"""


def quoted(text):
    return "'" + text.replace("'", "'\\''") + "'"


class Check:
    def __init__(self):
        self.failures = []

    def expect(self, condition, message):
        if not condition:
            self.failures.append(message)
        return condition


def page():
    """The program, the blocks of commands run here and the DuckDB
    statements (the view, then the queries), as docs/bulk.md has them."""
    program, commands, view, queries = None, [], None, []
    for start, block, run_by in blocks_of_markdown(DOC):
        head = block[0]
        if run_by == SCRIPT and head.startswith(PROGRAM_HEAD):
            program = "\n".join(block) + "\n"
        elif run_by == SCRIPT and head.startswith("$ "):
            commands.append(shell_examples("docs/bulk.md", start, block))
        elif run_by is None and head.startswith(SQL_START):
            for statement in re.split(r";\s*\n", "\n".join(block).strip().rstrip(";")):
                statement = statement.strip()
                if statement.startswith("CREATE VIEW dump"):
                    view = statement
                elif statement.startswith(("SELECT", "WITH")):
                    queries.append(statement)
    if program is None or len(commands) != 2 or view is None or not queries:
        raise SystemExit("docs/bulk.md: the program, its two blocks of commands marked as run by "
                         "%s, or the DuckDB view and queries are missing" % SCRIPT)
    return program, commands, view, queries


def tables_of(text):
    """Tables written one after another, each followed by an empty line."""
    return [chunk.split("\n") for chunk in text.rstrip("\n").split("\n\n") if chunk]


def start_duckdb(view, queries, jsonl):
    """The page's queries answered by DuckDB over the JSON Lines, in a process
    of its own that runs while the cluster does: the page's view, made a
    table so that the lines are read once, over that file."""
    if not view.startswith("CREATE VIEW dump AS") or view.count("read_json('corpus.jsonl',") != 1:
        raise SystemExit("docs/bulk.md: the view is no longer CREATE VIEW dump AS ... read_json('corpus.jsonl', ...")
    literal = "'" + jsonl.replace("'", "''") + "'"
    table = view.replace("CREATE VIEW", "CREATE TABLE", 1).replace("'corpus.jsonl'", literal, 1)
    out = open(jsonl + ".tables", "w+")
    process = subprocess.Popen(["node", os.path.join(HERE, "tables.mjs"), table] + queries,
                               stdout=out, stderr=subprocess.PIPE, text=True)
    return process, out


def duckdb_tables(started):
    process, out = started
    _, stderr = process.communicate(timeout=600)
    if process.returncode != 0:
        raise SystemExit("DuckDB failed: " + stderr.strip())
    out.seek(0)
    return tables_of(out.read())


def one_run(dump, files, out_path):
    """The lines of one `marrowby-dump -q --jsonl` run over the files, by file."""
    with open(out_path, "wb") as out:
        subprocess.run([dump, "-q", "--jsonl", "--"] + files, stdout=out, stderr=subprocess.DEVNULL)
    lines = {}
    with open(out_path, "rb") as f:
        for raw in f:
            lines[json.loads(raw)["file"]] = raw
    return lines


def check_parts(c, what, parts, files, batch, reference):
    """The parts are those of the batches, every file's line in them once and
    byte for byte the one-run line."""
    names = sorted(os.listdir(parts))
    expected = ["part-%05d.jsonl" % n for n in range((len(files) + batch - 1) // batch)]
    c.expect(names == expected, "%s: the parts folder holds %s, expected %s" % (
        what, names[:8] + (["..."] if len(names) > 8 else []), expected[:8]))
    seen = {}
    for name in names:
        if not PART_NAME.match(name):
            continue
        with open(os.path.join(parts, name), "rb") as f:
            for number, raw in enumerate(f, 1):
                if not c.expect(raw.endswith(b"\n"), "%s: %s ends in the middle of a line" % (what, name)):
                    continue
                try:
                    path = json.loads(raw)["file"]
                except (ValueError, KeyError):
                    c.expect(False, "%s: %s line %d is no dump line" % (what, name, number))
                    continue
                seen[path] = seen.get(path, 0) + 1
                c.expect(raw == reference.get(path),
                         "%s: %s: %s's line differs from the one-run line" % (what, name, path))
    for path in files:
        c.expect(seen.get(path) == 1, "%s: %s is in the parts %d times" % (what, path, seen.get(path, 0)))
    for path in sorted(set(seen) - set(files)):
        c.expect(False, "%s: a line for %s, which was not given" % (what, path))
    return sum(seen.values())


def check_output(c, what, stdout, files, batch, expected_tables):
    """The program's summary, and its answers against DuckDB's, in order."""
    chunks = tables_of(stdout)
    match = SUMMARY.match(chunks[0][0]) if chunks else None
    if not c.expect(match is not None, "%s: no summary line in %r" % (what, stdout[:300])):
        return None
    counts = [int(group) for group in match.groups()]
    c.expect(counts[:3] == [len(files), len(files), (len(files) + batch - 1) // batch],
             "%s: summary %r for %d files" % (what, chunks[0][0], len(files)))
    answers = [chunk[1:] for chunk in chunks[1:]]
    titles = [chunk[0] for chunk in chunks[1:]]
    c.expect(len(answers) == len(expected_tables),
             "%s: %d answers, the page has %d DuckDB queries" % (what, len(answers), len(expected_tables)))
    for title, answer, expected in zip(titles, answers, expected_tables):
        c.expect(answer == expected, "%s: %s\nDask:\n  %s\nDuckDB:\n  %s" % (
            what, title, "\n  ".join(answer[:12]), "\n  ".join(expected[:12])))
    return counts[3]


def line_count(path):
    with open(path, "rb") as f:
        return f.read().count(b"\n")


def parent_of(pid):
    with open("/proc/%d/stat" % pid) as f:
        return int(f.read().rsplit(")", 1)[1].split()[1])


def stop(process):
    """Ends a process this check started, with the processes it started."""
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def fault_run(c, args, program, files, reference, expected_tables):
    """The program over the machine's files, one worker killed; expected_tables()
    gives DuckDB's answers."""
    work = os.path.join(args.work, "fault")
    os.makedirs(work)
    hold = files[(len(files) // BATCH // 2) * BATCH]
    held = os.path.join(work, "held")
    log = os.path.join(work, "calls.log")
    stand_in = os.path.join(work, "marrowby-dump")
    with open(stand_in, "w") as f:
        f.write(STAND_IN % {"log": quoted(log), "hold": quoted(hold), "held": quoted(held),
                            "dump": quoted(args.dump)})
    os.chmod(stand_in, os.stat(stand_in).st_mode | stat.S_IXUSR)
    parts = os.path.join(work, "parts")
    command = ["/usr/bin/python3", program, "--workers", "2", "--batch", str(BATCH),
               "--dump", stand_in, parts] + files
    print("$ python3 marrowby_dask.py --workers 2 --batch %d --dump STAND-IN parts FILE... (%d files)"
          % (BATCH, len(files)))
    started = time.monotonic()
    with open(os.path.join(work, "stdout"), "w+") as out, open(os.path.join(work, "stderr"), "w+") as err:
        run = subprocess.Popen(command, stdout=out, stderr=err, cwd=work, start_new_session=True)
        killed = None
        try:
            deadline = started + 600
            while run.poll() is None and time.monotonic() < deadline:
                if killed is None and os.path.exists(os.path.join(held, "worker")) and \
                        glob.glob(os.path.join(parts, "part-*.jsonl")):
                    with open(os.path.join(held, "worker")) as f:
                        worker = int(f.read())
                    # Half the held batch is written: under a name of its
                    # own, never under the part's.
                    part = os.path.join(parts, "part-%05d.jsonl" % (files.index(hold) // BATCH))
                    c.expect(not os.path.exists(part), "%s is there while its batch is half dumped" % part)
                    unfinished = glob.glob(part + ".*.tmp")
                    c.expect(len(unfinished) == 1 and line_count(unfinished[0]) == 1,
                             "the held batch's first line is not in one unfinished part: %s" % unfinished)
                    if not c.expect(parent_of(worker) == run.pid,
                                    "the held batch runs in process %d, not a worker of the program" % worker):
                        break
                    os.kill(worker, signal.SIGKILL)
                    killed = worker
                    print("killed worker process %d (SIGKILL) while it ran the held batch, %.1f s in; "
                          "parts then: %d" % (worker, time.monotonic() - started,
                                              len(glob.glob(os.path.join(parts, "part-*.jsonl")))))
                time.sleep(0.05)
            c.expect(run.poll() is not None, "the program was stopped before it ended")
        finally:
            stop(run)
        seconds = time.monotonic() - started
        out.seek(0)
        stdout = out.read()
        err.seek(0)
        stderr = err.read()
    print("the program ended with status %d after %.1f s" % (run.returncode, seconds))
    if not c.expect(run.returncode == 0, "the program ended with status %d:\n%s" % (
            run.returncode, stderr[-3000:])):
        return
    c.expect(killed is not None, "the held batch never ran with a part whole beside it: no worker killed")
    with open(log) as f:
        calls = f.read().split("\n")
    c.expect(calls.count(hold) == 2, "the held batch ran %d times, expected twice (held, then again)"
             % calls.count(hold))
    lines = check_parts(c, "fault run", parts, files, BATCH, reference)
    removed = check_output(c, "fault run", stdout, files, BATCH, expected_tables())
    c.expect(removed is None or removed >= 1,
             "the program removed no unfinished part: the killed attempt left none?")
    c.expect(not glob.glob(os.path.join(parts, "*.tmp")), "an unfinished part is left")
    print(stdout.split("\n")[0])
    print("parts: %d lines for %d files; %d dump runs for %d batches" % (
        lines, len(files), len([call for call in calls if call]), (len(files) + BATCH - 1) // BATCH))


def scratch_corpus(folder):
    """A corpus of the MinGW-w64 runtime DLLs (each name once), a text file
    and an empty file, as the page's examples have it."""
    corpus = os.path.join(folder, "corpus")
    os.makedirs(corpus)
    names = set()
    sources = sorted(glob.glob("/usr/i686-w64-mingw32/lib/*.dll"))
    sources += sorted(glob.glob("/usr/lib/gcc/i686-w64-mingw32/*/*.dll"))
    for source in sources:
        name = os.path.basename(source)
        if name not in names:
            names.add(name)
            with open(source, "rb") as f, open(os.path.join(corpus, name), "wb") as copy:
                copy.write(f.read())
    with open(os.path.join(corpus, "readme.dll"), "w") as f:
        f.write("not a DLL\n")
    open(os.path.join(corpus, "empty.dll"), "wb").close()
    return sorted(os.path.join(corpus, name) for name in os.listdir(corpus))


def port_is_free(port):
    with socket.socket() as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)  # as the scheduler binds
        try:
            s.bind(("", port))
        except OSError:
            return False
    return True


def wait_for_port(port, process, seconds=120):
    """Whether the process listens on the port within the time, as a person
    waits for the scheduler's "Scheduler at" line."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and process.poll() is None:
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", port)) == 0:
                return True
        time.sleep(0.1)
    return False


def page_commands(c, args, program_text, blocks, view, queries):
    """Each block of the page's commands in a fresh scratch folder, as written
    (HOST the loopback address); `dask` commands stay running, in the
    background, until the block's last command has ended."""
    bin_dir = os.path.join(args.work, "bin")
    os.makedirs(bin_dir)
    os.symlink(args.dump, os.path.join(bin_dir, "marrowby-dump"))
    os.symlink("/usr/bin/python3", os.path.join(bin_dir, "python3"))
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"])
    env.pop("MARROWBY_DUMP", None)
    folder = os.path.join(args.work, "page")
    files = scratch_corpus(folder)
    with open(os.path.join(folder, "marrowby_dask.py"), "w") as f:
        f.write(program_text)
    reference = one_run(args.dump, files, os.path.join(args.work, "corpus.jsonl"))
    expected_tables = duckdb_tables(start_duckdb(view, queries, os.path.join(args.work, "corpus.jsonl")))
    lock = None
    for examples in blocks:
        shutil.rmtree(os.path.join(folder, "parts"), ignore_errors=True)
        background = []
        try:
            for example in examples:
                command = example.command.replace("HOST", "127.0.0.1")
                print("%s: $ %s" % (example.source, command))
                if command.startswith("dask "):
                    if lock is None:
                        # One scheduler on this port at a time: other runs of
                        # this check wait here.
                        lock = open("/tmp/marrowby-dask-check-%d.lock" % SCHEDULER_PORT, "w")
                        fcntl.flock(lock, fcntl.LOCK_EX)
                        if not c.expect(port_is_free(SCHEDULER_PORT), "port %d is taken by another program: "
                                        "the scheduler of the page cannot start" % SCHEDULER_PORT):
                            return
                    log = open(os.path.join(folder, "dask-%d.log" % len(background)), "w")
                    background.append(subprocess.Popen(["bash", "-c", command], cwd=folder, env=env,
                                                       stdout=log, stderr=subprocess.STDOUT,
                                                       start_new_session=True))
                    if command.startswith("dask scheduler"):
                        c.expect(wait_for_port(SCHEDULER_PORT, background[-1]),
                                 "%s: the scheduler does not listen on port %d" % (example.source, SCHEDULER_PORT))
                    continue
                started = time.monotonic()
                run = subprocess.run(["bash", "-c", command], cwd=folder, env=env,
                                     capture_output=True, text=True, timeout=600)
                print("  status %d after %.1f s" % (run.returncode, time.monotonic() - started))
                if not c.expect(run.returncode == example.status, "%s: status %d:\n%s" % (
                        example.source, run.returncode, run.stderr[-3000:])):
                    continue
                parts = os.path.join(folder, "parts")
                check_parts(c, example.source, parts, files, 200, reference)
                removed = check_output(c, example.source, run.stdout, files, 200, expected_tables)
                c.expect(removed in (None, 0), "%s: %s unfinished parts removed, with no fault" % (
                    example.source, removed))
                print("  " + run.stdout.split("\n")[0])
        finally:
            for process in background:
                stop(process)
    if lock is not None:
        lock.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dump", required=True, help="the marrowby-dump executable")
    parser.add_argument("--work", required=True, help="an empty folder for the parts and the planted files")
    parser.add_argument("paths", nargs="*", help="files or folders (default: the usual places)")
    args = parser.parse_args()
    args.work = os.path.abspath(args.work)
    args.dump = os.path.abspath(args.dump)

    program_text, command_blocks, view, queries = page()
    program = os.path.join(args.work, "marrowby_dask.py")
    with open(program, "w") as f:
        f.write(program_text)

    c = Check()
    started = time.monotonic()
    # The search opens every file under the roots: it runs while the page's
    # commands do, which need only a small corpus.
    with ThreadPoolExecutor(max_workers=1) as search:
        found = search.submit(find_pe_files, args.paths or DEFAULT_ROOTS)
        page_commands(c, args, program_text, command_blocks, view, queries)
        print("the page's commands: %.1f s\n" % (time.monotonic() - started))
        pe_files = found.result()

    planted = os.path.join(args.work, "planted")
    os.makedirs(planted)
    failures = [failure for failure in planted_failures(planted) if failure[0] != planted]
    files = with_failures(pe_files, failures)
    reference = one_run(args.dump, files, os.path.join(args.work, "dump.jsonl"))
    print("one run: marrowby-dump -q --jsonl over %d files (%d found starting with MZ, %d failures "
          "planted): %d lines (%.1f s in)" % (len(files), len(pe_files), len(failures), len(reference),
                                              time.monotonic() - started))
    c.expect(len(reference) == len(files), "the one run wrote %d lines for %d files"
             % (len(reference), len(files)))
    c.expect(len(pe_files) > 0, "no PE file found")
    duckdb = start_duckdb(view, queries, os.path.join(args.work, "dump.jsonl"))
    try:
        fault_run(c, args, program, files, reference, lambda: duckdb_tables(duckdb))
    finally:
        if duckdb[0].poll() is None:
            duckdb[0].kill()
            duckdb[0].wait()
    print("all: %.1f s" % (time.monotonic() - started))

    for failure in c.failures[:30]:
        print("MISMATCH " + failure)
    print("mismatches: %d" % len(c.failures))
    if c.failures:
        print("FAIL: the Dask program of docs/bulk.md and DuckDB disagree, or a file's line was lost")
        return 1
    print("Dask check: every file once in the parts through a killed worker; answers equal DuckDB's")
    return 0


if __name__ == "__main__":
    sys.exit(main())
