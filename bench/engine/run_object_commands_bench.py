#!/usr/bin/python3
"""Runs the object commands benchmark (1,000 groups created on a card and
deleted again by id) and Python 3 making 1,000 objects in a dict by id and
dropping them, and prints the figures side by side. With --runs N each runs
N times and the medians are printed."""

import argparse
import pathlib
import statistics
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from benchmark_figures import engine_seconds, run_under_system_python  # noqa: E402

COUNT = 1_000
NAME = "BM_CreateAndDeleteGroups"
ROUNDS = 100


class Group:
    def __init__(self, object_id, owner):
        self.id = object_id
        self.owner = owner
        self.name = ""
        self.children = []


def python_seconds():
    """The time of one round: 1,000 objects made and dropped by id."""
    start = time.perf_counter()
    for _ in range(ROUNDS):
        controls = {}
        next_id = 1002
        made = []
        for _ in range(COUNT):
            next_id += 1
            controls[next_id] = Group(next_id, "card")
            made.append(f"group id {next_id} of card id 1002 of stack \"S\"")
        for object_id in list(controls):
            del controls[object_id]
        if controls or len(made) != COUNT:
            sys.exit("the Python round went wrong")
    return (time.perf_counter() - start) / ROUNDS


def main():
    run_under_system_python()
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", help="path/to/engine_bench")
    parser.add_argument("--runs", type=int, default=1)
    arguments = parser.parse_args()
    engine = statistics.median(engine_seconds(arguments.binary, NAME) for _ in range(arguments.runs))
    python = statistics.median(python_seconds() for _ in range(arguments.runs))
    print(f"creating and deleting {COUNT} groups:")
    print(f"  engine: {engine * 1000:.3f} ms ({engine / COUNT * 1e9:.0f} ns per object)")
    print(f"  python: {python * 1000:.3f} ms ({python / COUNT * 1e9:.0f} ns per object)")
    print(f"  engine / python: {engine / python:.2f} (goal: at most 10)")


if __name__ == "__main__":
    main()
