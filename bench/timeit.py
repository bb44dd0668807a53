#!/usr/bin/env python3
"""Time programs on one term base, taking turns each repeat (a, b, c, a, b, c, ...).

usage: timeit.py [--rows-only] [--medians FILE] MEASURE RUN_DIR REPEATS NAME=PROGRAM...

PROGRAM may carry arguments, separated by spaces ("taskset -c 0 ./tbx2glossary").

Every program runs without arguments in RUN_DIR, which holds the input as
MicrosoftTermCollection.tbx, under MEASURE (measure.c built), which reports
that child's wall time, CPU time, peak RSS and system calls. Prints per program
the median time, throughput (MB = 10^6 bytes), median CPU time, highest peak
RSS and median system call counts; then, for the last program, the medians of
its per-repeat time ratios to each other program and its peak RSS over the
input size. Exits 1 if any run fails. With --medians, also writes FILE with one
line per program, its name and median time in seconds ("xsltproc 12.345678"), for
scripts that compare programs.
"""
import os
import shutil
import statistics
import subprocess
import sys

INPUT = "MicrosoftTermCollection.tbx"


def run_once(measure, program, run_dir):
    line = subprocess.run([measure, run_dir] + program, stdout=subprocess.PIPE,
                          text=True, check=True).stdout
    wall, cpu, rss, syscr, syscw, status = line.split()
    if status != "0":
        sys.exit(f"{' '.join(program)} failed: wait status {int(status):#x}")
    return {"s": float(wall), "cpu": float(cpu), "rss": int(rss),
            "syscr": int(syscr), "syscw": int(syscw)}


def main():
    args = sys.argv[1:]
    rows_only, medians_file = False, None
    while args[:1] in (["--rows-only"], ["--medians"]):
        if args[0] == "--rows-only":
            rows_only, args = True, args[1:]
        elif len(args) == 1:
            sys.exit(__doc__.split("\n\n")[1])
        else:
            medians_file, args = args[1], args[2:]
    if len(args) < 4:
        sys.exit(__doc__.split("\n\n")[1])
    measure, run_dir, repeats = args[0], args[1], int(args[2])
    programs = [arg.split("=", 1) for arg in args[3:]]
    size = os.path.getsize(os.path.join(run_dir, INPUT))

    runs = {name: [] for name, _ in programs}
    for _ in range(repeats):
        for name, program in programs:
            words = program.split()
            words[0] = os.path.abspath(words[0]) if "/" in words[0] else shutil.which(words[0])
            runs[name].append(run_once(measure, words, run_dir))

    def median(name, key):
        return statistics.median(r[key] for r in runs[name])

    if medians_file:
        with open(medians_file, "w") as f:
            f.writelines(f"{name} {median(name, 's'):.6f}\n" for name, _ in programs)

    if not rows_only:
        print(f"input {size / 1e6:.1f} MB, {repeats} repeats")
        print(f"{'program':<14} {'input MB':>9} {'median s':>9} {'MB/s':>8} {'cpu s':>7}"
              f" {'peak RSS MB':>12} {'read calls':>11} {'write calls':>12}")
    for name, _ in programs:
        s = median(name, "s")
        print(f"{name:<14} {size / 1e6:>9.1f} {s:>9.3f} {size / 1e6 / s:>8.1f} {median(name, 'cpu'):>7.3f}"
              f" {max(r['rss'] for r in runs[name]) / 1e6:>12.1f}"
              f" {median(name, 'syscr'):>11.0f} {median(name, 'syscw'):>12.0f}")
    if rows_only:
        return
    last = programs[-1][0]
    for name, _ in programs[:-1]:
        ratio = statistics.median(c["s"] / o["s"] for c, o in zip(runs[last], runs[name]))
        print(f"time {last} / {name}: {ratio:.2f} (median of per-repeat ratios)")
    print(f"peak RSS {last} / input size: {max(r['rss'] for r in runs[last]) / size:.2f}")


if __name__ == "__main__":
    main()
