#!/usr/bin/python3
"""Runs the card navigation benchmark (going to the next card 10,000 times
with four empty handlers per step) and the same steps in Python 3 calling
four empty functions each, and prints the figures side by side. Each side
runs in short windows, the two in turn --runs times, and the fastest window
of each is compared (see windows_in_turn)."""

import argparse
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from benchmark_figures import (  # noqa: E402
    engine_window_seconds, windows_in_turn, python_window_seconds, run_under_system_python)

STEPS = 10_000
NAME = "BM_GoToNextCard"
WINDOWS = 10
WINDOW_SECONDS = 0.1


def close_card():
    pass


def pre_open_card():
    pass


def open_card():
    pass


def open_control():
    pass


def python_round_seconds():
    start = time.perf_counter()
    for _ in range(STEPS):
        close_card()
        pre_open_card()
        open_card()
        open_control()
    return time.perf_counter() - start


def main():
    run_under_system_python()
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", help="path/to/engine_bench")
    parser.add_argument("--runs", type=int, default=3)
    arguments = parser.parse_args()
    engine, python, ratio, turns = windows_in_turn(
        lambda: engine_window_seconds(arguments.binary, NAME, WINDOWS, WINDOW_SECONDS),
        lambda: python_window_seconds(python_round_seconds, WINDOWS, WINDOW_SECONDS),
        arguments.runs)
    print(f"going to the next card, {STEPS} steps of four empty handlers:")
    print(f"  engine: {engine:.4f} s ({engine / STEPS * 1e9:.0f} ns per step)")
    print(f"  python: {python:.4f} s ({python / STEPS * 1e9:.0f} ns per step)")
    print(f"  engine / python, the fastest window of each: {ratio:.2f} (goal: at most 1)")
    print("  engine / python, each turn's fastest windows: " + " ".join(f"{turn:.2f}" for turn in turns))


if __name__ == "__main__":
    main()
