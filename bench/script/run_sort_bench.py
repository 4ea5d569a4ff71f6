#!/usr/bin/python3
"""Runs the sort benchmarks and prints each beside Python 3's sorted() over
the same 1,000,000 lines with the matching key: float for the numeric sort,
str.lower for the text sort, which is caseless by default (goal: within 1.5
times). Python's time is the best of
several runs; each includes splitting the text and joining the result, as the
engine's sort does."""

import re
import statistics
import subprocess
import sys
import time
import pathlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from benchmark_figures import run_under_system_python  # noqa: E402

LINES = 1_000_000
RUNS = 3
ROUNDS = 5


def generator(seed):
    state = seed
    while True:
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        yield state


def numbers_text():
    """The text SortBench.cpp builds: numbers with two decimals."""
    values = generator(1)
    lines = []
    for _ in range(LINES):
        value = next(values) % 100_000_000
        lines.append(f"{value // 100}.{value // 10 % 10}{value % 10}")
    return "\n".join(lines)


def words_text():
    """Six lower-case letters a line, as SortBench.cpp builds them."""
    values = generator(7)
    lines = []
    for _ in range(LINES):
        value = next(values)
        letters = []
        for _ in range(6):
            letters.append(chr(ord("a") + value % 26))
            value //= 26
        lines.append("".join(letters))
    return "\n".join(lines)


def engine_figures(binary):
    output = subprocess.run([binary, "--benchmark_filter=BM_Sort"], check=True,
                            capture_output=True, text=True).stdout
    figures = {}
    for name in ("BM_SortNumericLines", "BM_SortTextLines"):
        match = re.search(name + r"\S*\s+([\d.]+) ms", output)
        if match is None:
            sys.exit("no figure for " + name + " in the benchmark output:\n" + output)
        figures[name] = float(match.group(1)) / 1000
    return figures


def python_seconds(text, key):
    best = None
    for _ in range(RUNS):
        start = time.perf_counter()
        "\n".join(sorted(text.split("\n"), key=key))
        seconds = time.perf_counter() - start
        best = seconds if best is None else min(best, seconds)
    return best


def main():
    run_under_system_python()
    if len(sys.argv) != 2:
        sys.exit("usage: run_sort_bench.py path/to/script_bench")
    numbers = numbers_text()
    words = words_text()
    rounds = []
    for _ in range(ROUNDS):
        figures = engine_figures(sys.argv[1])
        rounds.append((figures["BM_SortNumericLines"], python_seconds(numbers, float),
                       figures["BM_SortTextLines"], python_seconds(words, str.lower)))
    for label, engine_at in (("numeric", 0), ("text", 2)):
        engine = [entry[engine_at] for entry in rounds]
        python = [entry[engine_at + 1] for entry in rounds]
        ratios = [e / p for e, p in zip(engine, python)]
        print(f"{label} sort of 1,000,000 lines: engine {statistics.median(engine):.3f} s, "
              f"python {statistics.median(python):.3f} s, engine / python "
              f"{statistics.median(ratios):.2f} (least {min(ratios):.2f}, greatest "
              f"{max(ratios):.2f}; goal 1.5)")


if __name__ == "__main__":
    main()
