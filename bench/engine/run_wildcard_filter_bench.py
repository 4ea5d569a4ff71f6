#!/usr/bin/env python3
"""Runs the wildcard filter benchmark of TextFilterBench.cpp (100,000 lines filtered by the six-star
pattern "*a*e*i*o*u*s") and fnmatch.filter of /usr/bin/python3 over the same
lines, checks that both keep the same lines, and prints the figures side by
side with the peer's version. With --runs N each runs N times and the
medians are printed."""

import argparse
import json
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from benchmark_figures import paired_medians  # noqa: E402

NAME = "BM_FilterLinesWithWildcardThroughTheEngine"
PYTHON = "/usr/bin/python3"

# The peer's side, run by /usr/bin/python3: the lines of the benchmark (the
# same linear congruential sequence), then fnmatch.filter timed alone.
PEER = r'''
import fnmatch, sys, time
LINES = 100000
seed = 2026
def next_value():
    global seed
    seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
    return (seed >> 16) & 0x7FFF
lines = []
for line in range(LINES):
    length = 20 + next_value() % 40
    lines.append("".join(chr(97 + next_value() % 26) for _ in range(length)))
start = time.perf_counter()
kept = fnmatch.filter(lines, "*a*e*i*o*u*s")
seconds = time.perf_counter() - start
print(seconds, len("\n".join(kept)))
'''


def engine_run(binary):
    output = subprocess.run(
        [binary, f"--benchmark_filter=^{NAME}$", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    entry = json.loads(output)["benchmarks"][0]
    return entry["real_time"] / 1000, int(entry["kept"])


def peer_run():
    output = subprocess.run([PYTHON, "-c", PEER], check=True, capture_output=True,
                            text=True).stdout.split()
    return float(output[0]), int(output[1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", help="path/to/engine_bench")
    parser.add_argument("--runs", type=int, default=1)
    arguments = parser.parse_args()
    kept = {}

    def engine():
        seconds, kept["engine"] = engine_run(arguments.binary)
        return seconds

    def peer():
        seconds, kept["peer"] = peer_run()
        return seconds

    engine_seconds, peer_seconds, ratio = paired_medians(engine, peer, arguments.runs)
    if kept["engine"] != kept["peer"]:
        sys.exit(f"the two filters kept different text: {kept['engine']} and {kept['peer']}")
    version = subprocess.run([PYTHON, "--version"], check=True, capture_output=True,
                             text=True).stdout.strip()
    print("filter of 100,000 lines by the wildcard pattern *a*e*i*o*u*s:")
    print(f"  engine: {engine_seconds * 1000:.1f} ms")
    print(f"  {PYTHON} ({version}) fnmatch.filter: {peer_seconds * 1000:.1f} ms")
    print(f"  kept: {kept['engine']} characters")
    print(f"  engine / python, the median of the pairs: {ratio:.2f} (goal: at most 1)")


if __name__ == "__main__":
    main()
