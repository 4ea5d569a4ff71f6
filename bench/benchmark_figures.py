"""What the benchmark runners beside Python share: one engine benchmark run
and its figure, and the pairing of engine and Python runs."""

import json
import os
import platform
import re
import statistics
import subprocess
import sys

# The peer the figures compare with: Debian's own build of Python 3, named by
# its path, never whichever python3 comes first on the PATH (a build without
# the compiler's optimizations starts three times slower and loops up to
# half as fast again).
SYSTEM_PYTHON = "/usr/bin/python3"


def run_under_system_python():
    """Starts the calling runner again under SYSTEM_PYTHON when another
    Python runs it, since the runners time Python code in their own process;
    then prints the peer's path and version beside the figures to come."""
    if os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON):
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
    print(f"python: {SYSTEM_PYTHON}, Python {platform.python_version()}")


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


def engine_window_times(binary, names, windows, window_seconds, clock="real_time"):
    """Runs the engine benchmarks of those names, each as windows repetitions
    of at least window_seconds, the repetitions of different benchmarks
    interleaved, and answers each name's times of one iteration in seconds,
    by the clock named ("real_time" or "cpu_time")."""
    output = subprocess.run(
        [binary, "--benchmark_filter=^(" + "|".join(names) + ")$",
         f"--benchmark_repetitions={windows}", f"--benchmark_min_time={window_seconds}",
         "--benchmark_enable_random_interleaving=true", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    times = {name: [] for name in names}
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("run_type") == "iteration" and entry["run_name"] in times:
            times[entry["run_name"]].append(entry[clock] * scale[entry["time_unit"]])
    missing = [name for name, found in times.items() if not found]
    if missing:
        sys.exit("no figure for " + ", ".join(missing) + " in the benchmark output:\n" + output)
    return times


def fastest_engine_windows(binary, names, windows, window_seconds, runs, clock="real_time"):
    """Runs the engine benchmarks of those names in interleaved windows (see
    engine_window_times), runs times over, and answers each name's fastest
    window in seconds: the window the machine slowed least."""
    best = {}
    for _ in range(runs):
        for name, times in engine_window_times(binary, names, windows, window_seconds, clock).items():
            best[name] = min([best.get(name, float("inf"))] + times)
    return best


def engine_window_seconds(binary, name, windows, window_seconds):
    """The wall-clock times of windows repetitions of one engine benchmark,
    in seconds (see engine_window_times)."""
    return engine_window_times(binary, [name], windows, window_seconds)[name]


def python_window_seconds(round_seconds, windows, window_seconds):
    """Python's round repeated in windows of at least window_seconds each,
    as the engine's repetitions are: the median round of each window."""
    return [steady_seconds(round_seconds, window_seconds) for _ in range(windows)]


def windows_in_turn(engine, python, turns):
    """Runs engine() and python(), each answering the times of a few short
    windows, in turn, turns times. Answers the fastest window of each side,
    their ratio, and each turn's ratio of its own fastest windows. The
    machine changes speed every few tenths of a second, by as much as twice,
    and a figure that spans windows of both speeds compares one side's fast
    windows with the other's slow ones; the fastest window of each side is
    the one the machine slowed least. A turn's two sides run next to each
    other in time, so their ratio holds even when the machine stays slow
    for a whole turn of one side and fast for the other's."""
    engine_times, python_times, turn_ratios = [], [], []
    for _ in range(turns):
        engine_turn, python_turn = engine(), python()
        engine_times += engine_turn
        python_times += python_turn
        turn_ratios.append(min(engine_turn) / min(python_turn))
    best_engine, best_python = min(engine_times), min(python_times)
    return best_engine, best_python, best_engine / best_python, turn_ratios

