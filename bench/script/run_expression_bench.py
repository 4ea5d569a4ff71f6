#!/usr/bin/python3
"""Runs the expression benchmark and the same loop in Python 3, and prints
the figures side by side: ten million evaluations of an arithmetic-and-
comparison expression over the loop variable and a local. With --runs N each
program runs N times and the medians are printed."""

import argparse
import pathlib
import statistics
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from benchmark_figures import engine_seconds, run_under_system_python  # noqa: E402

EVALUATIONS = 10_000_000


def expression_loop():
    x = 5
    for i in range(1, EVALUATIONS + 1):
        y = (i * 3 + x) % 7 < 3 and i // 2 >= x - 1


def python_seconds(function):
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


def main():
    run_under_system_python()
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", help="path/to/script_bench")
    parser.add_argument("--runs", type=int, default=1)
    arguments = parser.parse_args()
    name = "BM_ArithmeticComparisonExpression"
    engine = statistics.median(
        engine_seconds(arguments.binary, name, "/") for _ in range(arguments.runs))
    python = statistics.median(python_seconds(expression_loop) for _ in range(arguments.runs))
    per = EVALUATIONS
    print("arithmetic and comparison:")
    print(f"  engine: {engine:.3f} s for {per} evaluations ({engine / per * 1e9:.0f} ns each)")
    print(f"  python: {python:.3f} s for {per} evaluations ({python / per * 1e9:.0f} ns each)")
    print(f"  engine / python: {engine / python:.2f}")


if __name__ == "__main__":
    main()
