#!/usr/bin/env python3
"""Runs the handler-call benchmark and the same loop in Python 3, and prints
both figures: ten million calls of a handler with two arguments from a
loop."""

import re
import subprocess
import sys
import time

CALLS = 10_000_000


def callee(a, b):
    return b


def caller():
    for i in range(1, CALLS + 1):
        callee(1, 2)


def python_seconds():
    start = time.perf_counter()
    caller()
    return time.perf_counter() - start


def engine_seconds(binary):
    output = subprocess.run(
        [binary, "--benchmark_filter=BM_HandlerCallsHandler"],
        check=True, capture_output=True, text=True).stdout
    match = re.search(r"BM_HandlerCallsHandler\S*\s+([\d.]+) ms", output)
    if match is None:
        sys.exit("no figure in the benchmark output:\n" + output)
    return float(match.group(1)) / 1000


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: run_call_bench.py path/to/script_bench")
    engine = engine_seconds(sys.argv[1])
    python = python_seconds()
    print(f"engine: {engine:.3f} s for {CALLS} calls ({engine / CALLS * 1e9:.0f} ns per call)")
    print(f"python: {python:.3f} s for {CALLS} calls ({python / CALLS * 1e9:.0f} ns per call)")
    print(f"engine / python: {engine / python:.2f}")


if __name__ == "__main__":
    main()
