#!/usr/bin/python3
"""Times marrowby-dump against other PE dumpers over the same files.

    tools/bench/compare_tools.py [--dump PATH] [--files LIST | --roots DIR...]
                                 [--reps N] [--single-runs K] [--work DIR]
                                 [--skip TOOL...] [--out FILE.md] [--list-only]

Run by hand (needs hyperfine, llvm-readobj, x86_64-w64-mingw32-objdump,
python3-pefile and a native build). The tools:

  marrowby   marrowby-dump --json FILE
  objdump    x86_64-w64-mingw32-objdump -x FILE
  llvm       llvm-readobj --file-headers --sections --coff-exports --coff-imports FILE
  pefile     /usr/bin/python3 -c 'import pefile,sys; ...PE(FILE).dump_info()'
  pefile-ei  the same with fast_load and only the export and import directories
  start      /bin/true FILE: what starting a dynamically linked process costs
  start-static  a static int main(){return 0;}, built here with gcc: the least
             any program built on the C library costs (the floor)

--also NAME=COMMAND adds a tool (e.g. another build of marrowby-dump).

Method:
  * Every tool is run once per file, as a user would run it: process start
    included, output discarded by hyperfine, no shell in between (-N).
  * The whole set: one batch per tool runs it once on every file of the same
    list (hyperfine -N --runs 1 -L file ...); the batch's time is the sum
    over the files. Each repetition runs one batch of every tool, so the
    tools alternate; the order rotates from one repetition to the next. The
    median over the repetitions is reported.
  * The whole set in one process per tool: each tool that takes several files
    (all of them here) runs once with every file of the list as an argument,
    pefile as one Python process that loads and dumps them in turn. This
    takes process start off the comparison and leaves the work per file.
    A file on which some tool crashes would end that tool's run early, so
    such files are left out of this list for every tool (and named).
  * Single large files: each repetition runs every tool K times in a row
    (hyperfine --runs K after one warm-up run), rotating the order likewise;
    the median of all runs is reported.
  * An untimed pass over the set first warms the page cache and counts, per
    tool, the files it failed on and the bytes it wrote.
  * Peak memory: the maximum resident set size of each run (getrusage of the
    child): the largest over the untimed pass (one process per file), of the
    run over the whole set in one process, and of the large single files.
"""
import argparse
import json
import os
import shlex
import signal
import statistics
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
SKIP_DIRS = ("/proc", "/sys", "/dev", "/run", "/tmp", "/work", "/var/tmp")

PEFILE_FULL = ("import pefile,sys; p=pefile.PE(sys.argv[1]); "
               "sys.stdout.write(p.dump_info())")
PEFILE_BATCH = ("import pefile,sys\n"
                "for path in sys.argv[1:]: sys.stdout.write(pefile.PE(path).dump_info())")
PEFILE_EI = ("import pefile,sys; p=pefile.PE(sys.argv[1], fast_load=True); "
             "p.parse_data_directories(directories=[0,1]); sys.stdout.write(p.dump_info())")


def tool_commands(dump):
    """name -> argument list before the file."""
    return {
        "marrowby": [dump, "--json"],
        "objdump": ["x86_64-w64-mingw32-objdump", "-x"],
        "llvm": ["llvm-readobj", "--file-headers", "--sections", "--coff-exports",
                 "--coff-imports"],
        "pefile": ["/usr/bin/python3", "-c", PEFILE_FULL],
        "pefile-ei": ["/usr/bin/python3", "-c", PEFILE_EI],
        "start": ["/bin/true"],
    }


def batch_commands(dump):
    """name -> argument list before the files, for one run over many files."""
    commands = tool_commands(dump)
    commands["pefile"] = ["/usr/bin/python3", "-c", PEFILE_BATCH]
    del commands["pefile-ei"]
    return commands


def is_pe_file(path):
    try:
        with open(path, "rb") as f:
            head = f.read(64)
            if len(head) < 64 or head[:2] != b"MZ":
                return False
            f.seek(struct.unpack_from("<I", head, 60)[0])
            return f.read(4) == b"PE\0\0"
    except (OSError, struct.error, ValueError, OverflowError):
        return False


def find_pe_files(roots, work):
    found = []
    for root in roots:
        for directory, dirs, files in os.walk(root):
            # Wine prefixes (drive_c) hold copies of the Wine DLLs already counted.
            if (directory.startswith(SKIP_DIRS) or directory.startswith(work) or
                    os.path.basename(directory) == "drive_c"):
                dirs[:] = []
                continue
            dirs.sort()
            for name in sorted(files):
                path = os.path.join(directory, name)
                if os.path.islink(path) or not os.path.isfile(path):
                    continue
                if is_pe_file(path):
                    found.append(path)
    return found


def run_measured(argv, timeout=None):
    """(exit status, bytes written to standard output, peak memory in KB) of one
    run; the status is negative when a signal ended it, None when the run was
    ended after `timeout` seconds. The peak comes from GNU time: the resource
    usage that Python's own children report starts from Python's size."""
    with tempfile.TemporaryFile() as out, tempfile.NamedTemporaryFile("r") as usage:
        child = subprocess.Popen(["/usr/bin/time", "-f", "%x %M", "-o", usage.name] + argv,
                                 stdout=out, stderr=subprocess.DEVNULL)
        timed_out = False
        try:
            child.wait(timeout)
        except subprocess.TimeoutExpired:
            # End the tool itself, so that GNU time still reports its usage.
            with open(f"/proc/{child.pid}/task/{child.pid}/children", encoding="ascii") as f:
                for pid in f.read().split():
                    os.kill(int(pid), signal.SIGKILL)
            child.wait()
            timed_out = True
        written = out.seek(0, os.SEEK_END)
        fields = usage.read().split()
    peak = int(fields[-1]) if fields else -1
    if timed_out:
        return None, written, peak
    if fields and fields[0] == "Command" and "signal" in fields:  # "Command terminated by signal N"
        return -int(fields[fields.index("signal") + 1]), written, peak
    return child.returncode, written, peak


def untimed_pass(command, files):
    """(files the tool failed on, bytes it wrote, files on which it crashed,
    (largest peak memory in KB, the file it was reached on))."""
    failures, written, crashed, peak = 0, 0, [], (0, "")
    for path in files:
        code, size, rss = run_measured(command + [path])
        written += size
        failures += code != 0
        peak = max(peak, (rss, path))
        if code < 0:  # ended by a signal
            crashed.append(path)
    return failures, written, crashed, peak


def build_static_floor(work):
    """A static program that does nothing, or None without gcc."""
    source = os.path.join(work, "start_static.c")
    program = os.path.join(work, "start_static")
    with open(source, "w", encoding="utf-8") as f:
        f.write("int main(void) { return 0; }\n")
    try:
        subprocess.run(["gcc", "-O2", "-static", source, "-o", program], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except (OSError, subprocess.CalledProcessError):
        return None
    return program


def hyperfine(named_commands, runs, warmup, work, files=None):
    """Runs hyperfine on (name, command string) pairs; name -> list of seconds.
    With `files`, each command holds {file} and runs once per file; its list
    then holds the sums over the files, one per run."""
    out = os.path.join(work, "hyperfine.json")
    args = ["hyperfine", "-N", "--style", "none", "--runs", str(runs), "--warmup", str(warmup),
            "--ignore-failure", "--export-json", out]
    if files:
        args += ["-L", "file", ",".join(files)]
    for name, command in named_commands:
        args += ["--command-name", name, command]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    with open(out, encoding="utf-8") as f:
        results = json.load(f)["results"]
    times = {}
    for r in results:
        name = r["command"]
        if files:
            times[name] = [a + b for a, b in zip(times.get(name, [0.0] * runs), r["times"])]
        else:
            times[name] = r["times"]
    return times


def alternate(named_commands, reps, runs, warmup, work, label, files=None):
    """Median per tool over `reps` repetitions, tools rotating their order."""
    times = {name: [] for name, _ in named_commands}
    for rep in range(reps):
        shift = rep % len(named_commands)
        order = named_commands[shift:] + named_commands[:shift]
        print(f"  {label}: repetition {rep + 1} of {reps}: {', '.join(n for n, _ in order)}",
              file=sys.stderr, flush=True)
        for name, command in order:  # one tool at a time: a batch is all files
            for got, seconds in hyperfine([(name, command)], runs, warmup, work, files).items():
                times[got] += seconds
    return {name: statistics.median(values) for name, values in times.items()}


def peak_memory_kb(command, paths):
    return run_measured(command + list(paths))[2]


def tool_version(command):
    if command[0].endswith("python3"):
        probe = [command[0], "-c", "import pefile; print('pefile', pefile.__version__)"]
    else:
        probe = command[:1] + ["--version"]
    try:
        run = subprocess.run(probe, capture_output=True, text=True, check=False)
    except OSError:
        return "missing"
    lines = (run.stdout or run.stderr).strip().splitlines()
    return lines[0].strip() if lines and not lines[0].startswith("usage") else "-"


def ratio_table(title, medians, goals):
    """Each tool's median, its ratio to marrowby-dump's, and the same ratio
    after taking off what starting a process costs (the "start" row)."""
    lines = [f"\n{title}\n",
             "| tool | median (s) | time / marrowby-dump | above process start, ratio | goal |",
             "|---|---:|---:|---:|---|"]
    ours = medians.get("marrowby")
    floor = medians.get("start", 0.0)
    for name, median in medians.items():
        ratio = median / ours if ours else float("nan")
        above = ((median - floor) / (ours - floor)
                 if ours and ours > floor and name != "start" else float("nan"))
        goal = goals.get(name)
        verdict = "" if goal is None else (
            f">= {goal}x: {'met' if ratio >= goal else 'MISSED'}")
        above_text = "–" if above != above else f"{above:.1f}"  # NaN: no ratio
        lines.append(f"| {name} | {median:.4f} | {ratio:.2f} | {above_text} | {verdict} |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--dump", default=os.path.join(SOURCE, "build/native/app/marrowby-dump/marrowby-dump"))
    parser.add_argument("--make-files",
                        default=os.path.join(SOURCE, "build/native/tools/bench/marrowby_make_bench_files"))
    parser.add_argument("--files", help="a list of PE files, one path a line")
    parser.add_argument("--roots", nargs="*", default=["/"], help="folders searched for PE files")
    parser.add_argument("--reps", type=int, default=3, help="repetitions over the whole set")
    parser.add_argument("--single-runs", type=int, default=10,
                        help="runs per tool and repetition on each large file")
    parser.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "marrowby-compare"))
    parser.add_argument("--skip", nargs="*", default=[], help="tools left out")
    parser.add_argument("--also", nargs="*", default=[], metavar="NAME=COMMAND",
                        help="more tools, each a command to which the file is appended")
    parser.add_argument("--no-untimed-pass", action="store_true")
    parser.add_argument("--memory-timeout", type=float, default=60,
                        help="seconds a peak-memory run may take before it is ended")
    parser.add_argument("--out", help="also write the Markdown report here")
    parser.add_argument("--list-only", action="store_true",
                        help="only write the list of PE files (WORK/files.txt) and stop")
    args = parser.parse_args()

    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    commands = {name: command for name, command in tool_commands(args.dump).items()
                if name not in args.skip}
    floor = None if "start-static" in args.skip else build_static_floor(work)
    if floor:
        commands["start-static"] = [floor]
    for extra in args.also:
        name, _, command = extra.partition("=")
        commands[name] = shlex.split(command)

    if args.files:
        with open(args.files, encoding="utf-8") as f:
            files = [line.rstrip("\n") for line in f if line.strip()]
    else:
        print("searching for PE files...", file=sys.stderr, flush=True)
        files = find_pe_files(args.roots, work)
    # hyperfine's parameter lists are comma-separated.
    left_out = [path for path in files if "," in path]
    files = [path for path in files if "," not in path]
    file_list = os.path.join(work, "files.txt")
    with open(file_list, "w", encoding="utf-8") as f:
        f.write("".join(path + "\n" for path in files))
    total_bytes = sum(os.path.getsize(path) for path in files)
    largest = max(files, key=os.path.getsize)
    print(f"{len(files)} PE files, {total_bytes / 1e6:.1f} MB: {file_list}", file=sys.stderr)
    if args.list_only:
        return

    synthetic_dir = os.path.join(work, "synthetic")
    subprocess.run([args.make_files, synthetic_dir], check=True, stdout=subprocess.DEVNULL)
    synthetic = [os.path.join(synthetic_dir, name) for name in
                 ("exports_65535.dll", "exports_30000_50mb.dll", "sections_65535.dll",
                  "imports_5000x100.dll")]
    # 6.9 billion thunk rows: timed by nobody, its peak memory measured with a
    # time limit (other tools would print every one of those rows).
    descriptors = os.path.join(synthetic_dir, "descriptors_52431.dll")

    report = ["# Tool comparison", "",
              f"{len(files)} PE files, {total_bytes / 1e6:.1f} MB in all (list: {file_list}"
              f"{f'; {len(left_out)} left out for a comma in the path' if left_out else ''}).",
              "",
              "| tool | version | failed files | output (MB) over the set |", "|---|---|---:|---:|"]
    crashers = set()
    peaks = {}
    for name, command in commands.items():
        if args.no_untimed_pass or name.startswith("start"):
            failures, written, crashed = "-", 0, []
        else:
            print(f"untimed pass: {name}", file=sys.stderr, flush=True)
            failures, written, crashed, peaks[name] = untimed_pass(command, files)
        crashers.update(crashed)
        crash_note = f" (crashed on {len(crashed)})" if crashed else ""
        report.append(f"| {name} | {tool_version(command)} | {failures}{crash_note} |"
                      f" {written / 1e6:.1f} |")
    if peaks:
        report += ["", "Peak memory, one process per file: the largest over the set (MB):", "",
                   "| tool | peak (MB) | on |", "|---|---:|---|"]
        for name, (rss, path) in peaks.items():
            report.append(f"| {name} | {rss / 1024:.1f} | {path} ({os.path.getsize(path) / 1e6:.1f} MB) |")

    batches = [(name, shlex.join(command + ["{file}"])) for name, command in commands.items()]
    medians = alternate(batches, args.reps, 1, 0, work, "whole set", files)
    goals = {"objdump": 3, "llvm": 10}
    report.append(ratio_table(f"Whole set, one run per file ({args.reps} repetitions, median):",
                              medians, goals))
    report.append("\nPer file on average (ms): " + ", ".join(
        f"{name} {1000 * median / len(files):.2f}" for name, median in medians.items()))

    batch_files = [path for path in files if path not in crashers]
    batch = batch_commands(args.dump)
    runs = [(name, shlex.join(batch.get(name, command) + batch_files))
            for name, command in commands.items() if name != "pefile-ei"]
    medians = alternate(runs, args.reps, 1, 0, work, "whole set, one process")
    report.append(ratio_table(
        f"Whole set in one process per tool, {len(batch_files)} files ({args.reps} repetitions,"
        f" median){'; left out, a tool crashed on them: ' + ', '.join(sorted(crashers)) if crashers else ''}:",
        medians, {"objdump": 1, "llvm": 1}))
    report.append("\nPer file on average (ms): " + ", ".join(
        f"{name} {1000 * median / len(batch_files):.2f}" for name, median in medians.items()))

    one_process_peaks = {name: peak_memory_kb(batch.get(name, command), batch_files)
                         for name, command in commands.items()
                         if name != "pefile-ei" and not name.startswith("start")}
    report.append("\nPeak memory of that one process (MB): " + ", ".join(
        f"{name} {kb / 1024:.1f}" for name, kb in one_process_peaks.items()))

    for path in synthetic:
        singles = [(name, shlex.join(command + [path])) for name, command in commands.items()]
        medians = alternate(singles, args.reps, args.single_runs, 1, work,
                            os.path.basename(path))
        peers = {name: 1 for name in commands if name != "marrowby" and not name.startswith("start")}
        report.append(ratio_table(
            f"{os.path.basename(path)} ({os.path.getsize(path) / 1e6:.1f} MB), "
            f"{args.reps} x {args.single_runs} runs per tool, median:", medians,
            peers if os.path.basename(path) == "exports_65535.dll" else {}))

    measured = {name: command for name, command in commands.items() if name != "start"}
    report += ["", f"Peak memory (maximum resident set size, MB; runs longer than"
                   f" {args.memory_timeout} s are ended and marked >):", "",
               "| file | " + " | ".join(measured) + " |",
               "|---|" + "---:|" * len(measured)]
    for path in [largest] + synthetic + [descriptors]:
        cells = []
        for command in measured.values():
            code, _, kb = run_measured(command + [path], args.memory_timeout)
            cells.append(f"{'> ' if code is None else ''}{kb / 1024:.1f}")
        report.append(f"| {os.path.basename(path)} ({os.path.getsize(path) / 1e6:.1f} MB) | " +
                      " | ".join(cells) + " |")

    text = "\n".join(report) + "\n"
    print(text)
    if args.out:
        with open(args.out, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
