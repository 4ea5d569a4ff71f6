#!/usr/bin/env python3
"""Runs the sort benchmarks and prints each beside Python 3's sorted() over
the same 1,000,000 lines with the matching key: float for the numeric sort,
str.lower for the text sort, which is caseless by default (goal: within 1.5
times). Python's time is the best of
several runs; each includes splitting the text and joining the result, as the
engine's sort does."""

import re
import subprocess
import sys
import time

LINES = 1_000_000
RUNS = 3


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
    if len(sys.argv) != 2:
        sys.exit("usage: run_sort_bench.py path/to/script_bench")
    figures = engine_figures(sys.argv[1])
    numeric = figures["BM_SortNumericLines"]
    python_numeric = python_seconds(numbers_text(), float)
    print(f"numeric sort of 1,000,000 lines: engine {numeric:.3f} s, python "
          f"{python_numeric:.3f} s, engine / python {numeric / python_numeric:.2f} (goal 1.5)")
    words = figures["BM_SortTextLines"]
    python_words = python_seconds(words_text(), str.lower)
    print(f"text sort of 1,000,000 lines: engine {words:.3f} s, python {python_words:.3f} s, "
          f"engine / python {words / python_words:.2f} (goal 1.5)")


if __name__ == "__main__":
    main()
