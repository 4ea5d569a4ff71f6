#!/usr/bin/python3
"""Runs the handler-call benchmarks and the same programs in Python 3, and
prints the figures side by side: ten million calls of a command handler and
of a function handler with two arguments from a loop, and the recursive
fib(27) through a function. Each side runs a few rounds, the two in turn
--runs times, and the fastest round of each is compared (see
windows_in_turn)."""

import argparse
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from benchmark_figures import engine_window_seconds, windows_in_turn, run_under_system_python  # noqa: E402

CALLS = 10_000_000
FIB_ARGUMENT = 27
WINDOW_SECONDS = 0.1


def callee(a, b):
    return b


def call_command():
    for i in range(1, CALLS + 1):
        callee(1, 2)


def call_function():
    for i in range(1, CALLS + 1):
        x = callee(1, 2)


def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)


def call_fib():
    x = fib(FIB_ARGUMENT)


def fib_calls(n):
    previous, current = 0, 1
    for _ in range(n + 1):
        previous, current = current, previous + current
    return 2 * previous - 1


def python_seconds(function):
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


def main():
    run_under_system_python()
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", help="path/to/script_bench")
    parser.add_argument("--runs", type=int, default=3)
    arguments = parser.parse_args()
    # Rounds a turn: ten million calls take about half a second a round.
    cases = [
        ("command calls", "BM_HandlerCallsHandler", call_command, CALLS, 3),
        ("function calls", "BM_HandlerCallsFunction", call_function, CALLS, 3),
        (f"fib({FIB_ARGUMENT})", "BM_RecursiveFib", call_fib, fib_calls(FIB_ARGUMENT), 10),
    ]
    for title, name, function, calls, rounds in cases:
        # Each engine benchmark is one iteration a repetition.
        engine, python, ratio, turns = windows_in_turn(
            lambda: engine_window_seconds(
                arguments.binary, f"{name}/iterations:1", rounds, WINDOW_SECONDS),
            lambda: [python_seconds(function) for _ in range(rounds)],
            arguments.runs)
        print(f"{title}:")
        print(f"  engine: {engine:.3f} s for {calls} calls ({engine / calls * 1e9:.0f} ns per call)")
        print(f"  python: {python:.3f} s for {calls} calls ({python / calls * 1e9:.0f} ns per call)")
        print(f"  engine / python, the fastest round of each: {ratio:.2f}")
        print("  engine / python, each turn's fastest rounds: " + " ".join(f"{turn:.2f}" for turn in turns))


if __name__ == "__main__":
    main()
