#!/usr/bin/python3
"""Runs the array benchmark and the same program in Python 3 with a dict, and
prints the figures side by side: a million numeric keys stored, then every
key visited and its element added to a total. The engine and Python take
turns; time is the fastest of several runs of each (the machine changes
speed every few tenths of a second, and the fastest run is the one it slowed
least), memory the median of how much each process's peak resident size
grew."""

import re
import resource
import statistics
import subprocess
import sys
import pathlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from benchmark_figures import SYSTEM_PYTHON, run_under_system_python  # noqa: E402

PYTHON_PROGRAM = """
import resource, time
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
start = time.perf_counter()
def fill_and_sum():
    a = {}
    for i in range(1, 1_000_001):
        a[i] = i
    total = 0
    for k in a:
        total += a[k]
    return total
fill_and_sum()
seconds = time.perf_counter() - start
after = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print(seconds, (after - before) / 1024)
"""

RUNS = 5


def engine_run(binary):
    output = subprocess.run(
        [binary, "--benchmark_filter=BM_ArrayNumericKeys"],
        check=True, capture_output=True, text=True).stdout
    match = re.search(r"BM_ArrayNumericKeys\S*\s+([\d.]+) ms.*peak_rss_mb=([\d.]+)(\w?)",
                      output)
    if match is None:
        sys.exit("no figure in the benchmark output:\n" + output)
    megabytes = float(match.group(2)) * {"": 1, "k": 1000}[match.group(3)]
    return float(match.group(1)) / 1000, megabytes


def python_run():
    output = subprocess.run([SYSTEM_PYTHON, "-c", PYTHON_PROGRAM],
                            check=True, capture_output=True, text=True).stdout
    seconds, megabytes = output.split()
    return float(seconds), float(megabytes)


def main():
    run_under_system_python()
    if len(sys.argv) != 2:
        sys.exit("usage: run_array_bench.py path/to/script_bench")
    # The two take turns, so that both see the same load on a shared machine.
    engine = []
    python = []
    for _ in range(RUNS):
        engine.append(engine_run(sys.argv[1]))
        python.append(python_run())
    engine_time = min(run[0] for run in engine)
    python_time = min(run[0] for run in python)
    engine_memory = statistics.median(run[1] for run in engine)
    python_memory = statistics.median(run[1] for run in python)
    print(f"array, 1M numeric keys: engine {engine_time:.3f} s, python {python_time:.3f} s, "
          f"engine / python {engine_time / python_time:.2f}")
    print(f"array memory: engine {engine_memory:.1f} MB, python {python_memory:.1f} MB, "
          f"engine / python {engine_memory / python_memory:.2f}")


if __name__ == "__main__":
    main()
