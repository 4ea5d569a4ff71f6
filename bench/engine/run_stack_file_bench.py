#!/usr/bin/env python3
"""Runs the stack-file load benchmarks (a generated stack of 1,000 cards, and
one of 1,000 nested groups) with the raw reads of the same files in the same
run, and prints each load beside its raw read (goal: within 5 times). With
--runs N each benchmark is repeated N times and the medians are taken."""

import argparse
import json
import subprocess
import sys

PAIRS = (
    ("1,000 cards", "StackFileLoad", "RawFileRead"),
    ("1,000 nested groups", "BM_LoadNestedGroups", "BM_RawReadNestedGroups"),
)
GOAL = 5.0


def medians(binary, runs):
    """The median CPU time, in microseconds, of each benchmark the pairs name."""
    names = [name for _, load, raw in PAIRS for name in (load, raw)]
    output = subprocess.run(
        [binary, "--benchmark_filter=^(" + "|".join(names) + ")$",
         f"--benchmark_repetitions={runs}", "--benchmark_report_aggregates_only=true",
         "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    figures = {}
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[entry["time_unit"]]
        figures[entry["run_name"]] = entry["cpu_time"] * scale
    missing = [name for name in names if name not in figures]
    if missing:
        sys.exit("no figure for " + ", ".join(missing))
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", help="path/to/engine_bench")
    parser.add_argument("--runs", type=int, default=5)
    arguments = parser.parse_args()
    figures = medians(arguments.binary, arguments.runs)
    for title, load, raw in PAIRS:
        ratio = figures[load] / figures[raw]
        print(f"loading {title}:")
        print(f"  load: {figures[load]:.1f} us, raw read: {figures[raw]:.1f} us")
        print(f"  load / raw read: {ratio:.1f} (goal: at most {GOAL:g})")


if __name__ == "__main__":
    main()
