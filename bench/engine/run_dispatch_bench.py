#!/usr/bin/python3
"""Runs the dispatch benchmark (a handler dispatching "ping" with a parameter
to another card 100,000 times) and Python 3 calling a method found through
getattr on another object as often, and prints the figures side by side.
With --runs N each runs N times and the medians are printed."""

import argparse
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from benchmark_figures import engine_seconds, paired_medians, run_under_system_python  # noqa: E402

ROUNDS = 100_000
NAME = "BM_DispatchToAnotherCard"


class Card:
    def __init__(self):
        self.last = None

    def ping(self, value):
        self.last = value


def python_seconds():
    card = Card()
    message = "ping"
    start = time.perf_counter()
    for value in range(1, ROUNDS + 1):
        getattr(card, message)(value)
    elapsed = time.perf_counter() - start
    if card.last != ROUNDS:
        sys.exit("the Python calls went wrong")
    return elapsed


def main():
    run_under_system_python()
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", help="path/to/engine_bench")
    parser.add_argument("--runs", type=int, default=1)
    arguments = parser.parse_args()
    engine, python, ratio = paired_medians(
        lambda: engine_seconds(arguments.binary, NAME), python_seconds, arguments.runs)
    print(f"dispatch to another object, {ROUNDS} rounds:")
    print(f"  engine: {engine:.3f} s ({engine / ROUNDS * 1e9:.0f} ns per round)")
    print(f"  python: {python:.3f} s ({python / ROUNDS * 1e9:.0f} ns per round)")
    print(f"  engine / python, the median of the pairs: {ratio:.2f} (goal: at most 3)")


if __name__ == "__main__":
    main()
