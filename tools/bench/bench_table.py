#!/usr/bin/python3
"""Turns the JSON of marrowby_row_benchmarks into Markdown tables.

    bench_table.py RESULTS.json

For each synthetic family: time and time per row at each size, and the ratio
of the times at the largest and the smallest size next to the ratio of the
sizes (equal ratios: the time grows linearly). For the real files: the total
time per builder over all of them. With --benchmark_repetitions the medians
are used.
"""
import json
import sys
from collections import defaultdict

UNIT_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def load_runs(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    runs = {}
    fits = {}  # family -> relative RMS error of the fit time = a * N
    for b in data["benchmarks"]:
        if b["name"].endswith("_RMS"):
            fits[b["name"][:-len("_RMS")]] = b["rms"]
            continue
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if b["name"].endswith("_BigO"):
            continue
        name = b.get("run_name", b["name"])
        if b.get("run_type") == "iteration" and name in runs:
            continue  # a repetition; the median comes later and wins
        runs[name] = b
    return data["context"], runs, fits


def ms(run, key):
    return run[key] * UNIT_TO_MS[run.get("time_unit", "ns")]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    context, runs, fits = load_runs(sys.argv[1])
    families = defaultdict(list)
    real = []
    for name, run in runs.items():
        if name.startswith("RealFiles/"):
            real.append((name, run))
            continue
        family, size = name.rsplit("/", 1)
        families[family].append((int(size), run))

    print(f"Run on {context.get('host_name', '?')}, {context.get('num_cpus', '?')} CPUs, "
          f"{context.get('date', '')}; CPU time (wall time in brackets).\n")
    print("| builder / scaled table | N | time (ms) | ns per row | rows | "
          "time ratio largest/smallest | size ratio | RMS error of a·N fit |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    for family, sized in families.items():
        sized.sort(key=lambda item: item[0])
        small_n, small = sized[0]
        large_n, large = sized[-1]
        ratio = ms(large, "cpu_time") / ms(small, "cpu_time")
        for index, (n, run) in enumerate(sized):
            per_row = run.get("per_row", 0.0) * 1e9
            rows = int(run.get("rows", 0))
            last = index == len(sized) - 1
            print(f"| {family if index == 0 else ''} | {n} | "
                  f"{ms(run, 'cpu_time'):.3f} ({ms(run, 'real_time'):.3f}) | "
                  f"{per_row:.1f} | {rows} | "
                  f"{f'{ratio:.2f}' if last else ''} | "
                  f"{f'{large_n / small_n:.2f}' if last else ''} | "
                  f"{f'{100 * fits[family]:.0f} %' if last and family in fits else ''} |")
    if real:
        files = int(real[0][1].get("files", 0))
        print(f"\nReal files: {files} PE files, total per builder over all of them.\n")
        print("| builder | total time (ms) | rows | ns per row |")
        print("|---|---:|---:|---:|")
        for name, run in real:
            per_row = run.get("per_row", 0.0) * 1e9
            print(f"| {name.split('/', 1)[1]} | {ms(run, 'cpu_time'):.2f} "
                  f"({ms(run, 'real_time'):.2f}) | {int(run.get('rows', 0))} | "
                  f"{per_row:.1f} |")


if __name__ == "__main__":
    main()
