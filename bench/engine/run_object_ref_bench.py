#!/usr/bin/python3
"""Runs the object reference benchmark (100,000 resolutions of "button id N
of group id G of card id C of stack S") and Python 3 walking the same path
through nested dicts (stacks by name, cards by id, groups by id, buttons by
id), and prints the figures side by side. With --runs N each runs N times
and the medians are printed."""

import argparse
import pathlib
import statistics
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from benchmark_figures import engine_seconds, run_under_system_python  # noqa: E402

ROUNDS = 100_000
NAME = "BM_ResolveNestedReference"


def python_seconds():
    cards = {}
    next_id = 1002
    for _ in range(10):
        cards[next_id] = {"groups": {}}
        card = cards[next_id]
        next_id += 1
    for _ in range(10):
        group = {"buttons": {}}
        card["groups"][next_id] = group
        group_id = next_id
        next_id += 1
        for _ in range(10):
            group["buttons"][next_id] = {"id": next_id}
            button_id = next_id
            next_id += 1
    stacks = {"s": {"cards": cards}}
    card_id = max(cards)
    start = time.perf_counter()
    for _ in range(ROUNDS):
        found = stacks["S".lower()]["cards"][card_id]["groups"][group_id]["buttons"][button_id]
    elapsed = time.perf_counter() - start
    if found["id"] != button_id:
        sys.exit("the Python walk went wrong")
    return elapsed


def main():
    run_under_system_python()
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", help="path/to/engine_bench")
    parser.add_argument("--runs", type=int, default=1)
    arguments = parser.parse_args()
    engine = statistics.median(engine_seconds(arguments.binary, NAME) for _ in range(arguments.runs))
    python = statistics.median(python_seconds() for _ in range(arguments.runs))
    print(f"object reference resolution, {ROUNDS} rounds:")
    print(f"  engine: {engine:.3f} s ({engine / ROUNDS * 1e9:.0f} ns per round)")
    print(f"  python: {python:.3f} s ({python / ROUNDS * 1e9:.0f} ns per round)")
    print(f"  engine / python: {engine / python:.2f} (goal: at most 3)")


if __name__ == "__main__":
    main()
