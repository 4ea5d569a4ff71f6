"""What the benchmark runners beside Python share: one engine benchmark run
and its figure."""

import re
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
