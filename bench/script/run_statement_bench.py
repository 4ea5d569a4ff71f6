#!/usr/bin/python3
"""Runs the statement benchmarks and the same programs in Python 3, and
prints the figures side by side: a counting loop adding to a variable ten
million times, counting the lines of a 50 MB text, and building a 10 MB
string by appending."""

import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from benchmark_figures import engine_seconds, run_under_system_python  # noqa: E402


def count_up():
    total = 0
    for i in range(1, 10_000_001):
        total += i
    return total


def count_lines(text):
    n = 0
    for _ in text.splitlines():
        n += 1
    return n


def build_text():
    s = ""
    for _ in range(1_000_000):
        s += "0123456789"
    return s


def timed(function, *arguments):
    start = time.perf_counter()
    function(*arguments)
    return time.perf_counter() - start


def main():
    run_under_system_python()
    if len(sys.argv) != 2:
        sys.exit("usage: run_statement_bench.py path/to/script_bench")
    line = "x" * 49 + "\n"
    lines = line * (50_000_000 // len(line))
    cases = [
        ("repeat with, add", "BM_RepeatWithAdd", count_up, ()),
        ("repeat for each line, 50 MB", "BM_RepeatForEachLine", count_lines, (lines,)),
        ("put after, 10 MB", "BM_PutAfter", build_text, ()),
    ]
    for title, name, function, arguments in cases:
        engine = engine_seconds(sys.argv[1], name)
        python = timed(function, *arguments)
        print(f"{title}: engine {engine:.3f} s, python {python:.3f} s, "
              f"engine / python {engine / python:.2f}")


if __name__ == "__main__":
    main()
