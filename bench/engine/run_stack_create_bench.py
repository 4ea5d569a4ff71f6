#!/usr/bin/env python3
"""Runs the stack benchmark (1,000, 2,000 and 4,000 stacks made as "create
stack" makes them, then deleted) and Python 3 making as many objects, each
with a card, kept front first in a window list and a dict by name, then
freed, and prints the figures side by side with the growth from 1,000 to
4,000. With --runs N each runs N times and the medians are printed."""

import argparse
import pathlib
import statistics
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from benchmark_figures import engine_seconds  # noqa: E402

NAME = "BM_CreateAndDeleteStacks"
COUNTS = (1000, 2000, 4000)


class Card:
    def __init__(self, owner):
        self.owner = owner
        self.id = 1002
        self.controls = []


class Stack:
    def __init__(self, number):
        self.name = f"Untitled {number}"
        self.rect = (0, 0, 400, 400)
        self.cards = [Card(self)]
        self.script = ""


def python_seconds(count, rounds=10):
    start = time.perf_counter()
    for _ in range(rounds):
        windows = []
        by_name = {}
        for number in range(count):
            stack = Stack(number)
            windows.insert(0, stack)
            by_name[stack.name] = stack
        for stack in list(windows):
            del by_name[stack.name]
        windows.clear()
        if by_name:
            sys.exit("the Python round went wrong")
    return (time.perf_counter() - start) / rounds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", help="path/to/engine_bench")
    parser.add_argument("--runs", type=int, default=1)
    arguments = parser.parse_args()
    figures = []
    for count in COUNTS:
        engine = statistics.median(
            engine_seconds(arguments.binary, f"{NAME}/{count}", "$") for _ in range(arguments.runs))
        python = statistics.median(python_seconds(count) for _ in range(arguments.runs))
        figures.append((count, engine, python))
        print(f"{count} stacks made and deleted:")
        print(f"  engine: {engine * 1000:.2f} ms   python: {python * 1000:.2f} ms"
              f"   engine / python: {engine / python:.2f} (goal: at most 3)")
    first, last = figures[0], figures[-1]
    print(f"growth from {first[0]} to {last[0]} stacks: engine x{last[1] / first[1]:.1f},"
          f" python x{last[2] / first[2]:.1f} (linear: x{last[0] / first[0]:.0f})")


if __name__ == "__main__":
    main()
