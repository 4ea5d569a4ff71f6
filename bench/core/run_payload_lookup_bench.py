#!/usr/bin/env python3
"""Runs the payload lookup benchmark (a payload of 65,536 entries opened and
every entry found by its name) and Python 3 building a dict of the same
65,536 names and looking each up, and prints the figures side by side. With
--runs N each runs N times and the medians are printed."""

import argparse
import pathlib
import statistics
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from benchmark_figures import engine_seconds  # noqa: E402

COUNT = 65536
NAME = "BM_PayloadFindEveryName"


def python_seconds(rounds=10):
    names = ["item-%05d.txt" % index for index in range(COUNT)]
    start = time.perf_counter()
    for _ in range(rounds):
        entries = {}
        for index, name in enumerate(names):
            entries.setdefault(name, (index, 1, 1))
        for name in names:
            if name not in entries:
                sys.exit("the Python round went wrong")
    return (time.perf_counter() - start) / rounds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", help="path/to/payload_bench")
    parser.add_argument("--runs", type=int, default=1)
    arguments = parser.parse_args()
    engine = statistics.median(engine_seconds(arguments.binary, NAME) for _ in range(arguments.runs))
    python = statistics.median(python_seconds() for _ in range(arguments.runs))
    print(f"{COUNT} names indexed and each found:")
    print(f"  engine: {engine * 1000:.2f} ms ({engine / COUNT * 1e9:.0f} ns per name)")
    print(f"  python: {python * 1000:.2f} ms ({python / COUNT * 1e9:.0f} ns per name)")
    print(f"  engine / python: {engine / python:.2f} (goal: at most 3)")


if __name__ == "__main__":
    main()
