#!/usr/bin/python3
"""Runs the stack-file load benchmarks (a generated stack of 1,000 cards, and
one of 1,000 nested groups) with the raw reads of the same files in the same
run, and prints each load beside its raw read (goal: within 5 times). Each
benchmark runs in short windows, the windows of all four interleaved, --runs
times over, and the fastest window of each is compared: the machine changes
speed every few tenths of a second, and the fastest window is the one it
slowed least."""

import argparse
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from benchmark_figures import fastest_engine_windows  # noqa: E402

# The loads are timed by hand around the load alone (their names carry the
# library's "/manual_time"), and their time is reported as real time: each
# is compared with its raw read's real time.
# The load and delete benchmarks time the whole of a load as a project pays
# for it, the stack's deletion included, by the library's own clock.
PAIRS = (
    ("1,000 cards", "StackFileLoad/manual_time", "RawFileRead"),
    ("1,000 nested groups", "BM_LoadNestedGroups/manual_time", "BM_RawReadNestedGroups"),
    ("1,000 cards, and deleting them", "StackFileLoadAndDelete", "RawFileRead"),
    ("1,000 nested groups, and deleting them", "BM_LoadAndDeleteNestedGroups",
     "BM_RawReadNestedGroups"),
)
GOAL = 5.0
WINDOWS = 10
WINDOW_SECONDS = 0.1


def fastest(binary, runs):
    """The fastest window's real time, in microseconds, of each benchmark the
    pairs name."""
    names = list(dict.fromkeys(name for _, load, raw in PAIRS for name in (load, raw)))
    best = fastest_engine_windows(binary, names, WINDOWS, WINDOW_SECONDS, runs)
    return {name: seconds * 1e6 for name, seconds in best.items()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", help="path/to/engine_bench")
    parser.add_argument("--runs", type=int, default=3)
    arguments = parser.parse_args()
    figures = fastest(arguments.binary, arguments.runs)
    for title, load, raw in PAIRS:
        ratio = figures[load] / figures[raw]
        print(f"loading {title}:")
        print(f"  load: {figures[load]:.1f} us, raw read: {figures[raw]:.1f} us")
        print(f"  load / raw read: {ratio:.1f} (goal: at most {GOAL:g})")


if __name__ == "__main__":
    main()
