"""What the benchmark runners beside Python share: one engine benchmark run
and its figure, and the pairing of engine and Python runs."""

import re
import statistics
import subprocess
import sys


def engine_seconds(binary, name, filter_suffix=""):
    """Runs the engine benchmark of that name once and answers its time in
    seconds (the benchmark reports milliseconds). The suffix ends the filter
    (a "/" keeps a name from also matching longer names it begins)."""
    output = subprocess.run(
        [binary, f"--benchmark_filter={name}{filter_suffix}"],
        check=True, capture_output=True, text=True).stdout
    match = re.search(name + r"\S*\s+([\d.]+) ms", output)
    if match is None:
        sys.exit("no figure in the benchmark output:\n" + output)
    return float(match.group(1)) / 1000


def paired_medians(engine, python, runs):
    """Runs the engine's figure and Python's in turn, runs times, and answers
    the median of each and the median of the pairs' ratios: a machine whose
    speed drifts between runs still compares like with like."""
    pairs = [(engine(), python()) for _ in range(runs)]
    return (statistics.median(pair[0] for pair in pairs),
            statistics.median(pair[1] for pair in pairs),
            statistics.median(pair[0] / pair[1] for pair in pairs))


def steady_seconds(round_seconds, least_seconds=0.25):
    """The median time of one round, repeated for at least least_seconds as
    a benchmark library repeats its iterations, so that a short round is
    not judged by its first, cold runs."""
    times = []
    while sum(times) < least_seconds or len(times) < 5:
        times.append(round_seconds())
    return statistics.median(times)
