#!/usr/bin/python3
"""Runs the UTF-16 text benchmarks of foundation_bench and prints each beside
its yardstick over the same 50 MB text: line and item iteration beside a
plain std::find scan for the delimiter (goal: within 1.5 times), and caseless
search beside exact search (goal: within 3 times). The benchmarks' windows
are interleaved, --runs times over, and the fastest window of each is
compared: the machine changes speed every few tenths of a second, and the
fastest window is the one it slowed least."""

import argparse
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from benchmark_figures import fastest_engine_windows  # noqa: E402

# Each benchmark runs three iterations a window.
SUFFIX = "/iterations:3"
PAIRS = (
    ("lines of UTF-16 text", "BM_ChunkLinesUnicode", "BM_ChunkLinesUnicodeFind", "a std::find scan", 1.5),
    ("items of UTF-16 text", "BM_ChunkItemsUnicode", "BM_ChunkItemsUnicodeFind", "a std::find scan", 1.5),
    ("caseless search of UTF-16 text", "BM_SearchCaselessUnicode50MB", "BM_SearchExactUnicode50MB",
     "exact search", 3.0),
)
WINDOWS = 5


def fastest(binary, runs):
    """The fastest window's time of one iteration, in milliseconds, of each
    benchmark the pairs name."""
    names = [name + SUFFIX for _, engine, yardstick, _, _ in PAIRS for name in (engine, yardstick)]
    best = fastest_engine_windows(binary, names, WINDOWS, 0, runs)
    return {name[:-len(SUFFIX)]: seconds * 1e3 for name, seconds in best.items()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", help="path/to/foundation_bench")
    parser.add_argument("--runs", type=int, default=3)
    arguments = parser.parse_args()
    figures = fastest(arguments.binary, arguments.runs)
    for title, engine, yardstick, yardstick_title, goal in PAIRS:
        ratio = figures[engine] / figures[yardstick]
        print(f"{title}:")
        print(f"  engine: {figures[engine]:.1f} ms, {yardstick_title}: {figures[yardstick]:.1f} ms")
        print(f"  engine / {yardstick_title}: {ratio:.2f} (goal: at most {goal:g})")


if __name__ == "__main__":
    main()
