#!/usr/bin/python3
"""Runs the custom property benchmark (a million sets and reads of a custom
property of "me" from a script loop) and the same loop in Python 3 with
setattr and getattr on an object, and prints the figures side by side. With
--runs N each runs N times and the medians are printed."""

import argparse
import pathlib
import statistics
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from benchmark_figures import engine_seconds, run_under_system_python  # noqa: E402

ROUNDS = 1_000_000
NAME = "BM_CustomPropertySetAndGet"


class Holder:
    pass


def python_seconds():
    holder = Holder()
    start = time.perf_counter()
    for i in range(1, ROUNDS + 1):
        setattr(holder, "cCount", i)
        x = getattr(holder, "cCount")
    elapsed = time.perf_counter() - start
    if x != ROUNDS:
        sys.exit("the Python loop went wrong")
    return elapsed


def main():
    run_under_system_python()
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", help="path/to/engine_bench")
    parser.add_argument("--runs", type=int, default=1)
    arguments = parser.parse_args()
    engine = statistics.median(engine_seconds(arguments.binary, NAME) for _ in range(arguments.runs))
    python = statistics.median(python_seconds() for _ in range(arguments.runs))
    print(f"custom property set and get, {ROUNDS} rounds:")
    print(f"  engine: {engine:.3f} s ({engine / ROUNDS * 1e9:.0f} ns per round)")
    print(f"  python: {python:.3f} s ({python / ROUNDS * 1e9:.0f} ns per round)")
    print(f"  engine / python: {engine / python:.2f} (goal: at most 5)")


if __name__ == "__main__":
    main()
