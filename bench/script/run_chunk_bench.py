#!/usr/bin/python3
"""Runs the chunk benchmarks and prints their figures beside their yardsticks:
line 50,000 of a 100,000-line text read 1,000 times beside a memchr scan for
the same line in the same run (goal: within 3 times), and "the number of
words of" a 10 MB text beside Python 3's len(text.split()) over the same text
(goal: within 2 times). Python's time is the best of several runs."""

import re
import subprocess
import sys
import time
import pathlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from benchmark_figures import run_under_system_python  # noqa: E402

WORDS = ["lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit",
         "sed", "do"]
RUNS = 5


def words_text():
    """The text ChunkBench.cpp builds: words and spaces, a line end after
    every twelfth word, up to 10 MB."""
    parts = []
    size = 0
    index = 0
    while size < 10_000_000:
        word = WORDS[index % 10]
        parts.append(word + ("\n" if index % 12 == 11 else " "))
        size += len(word) + 1
        index += 1
    return "".join(parts)


def engine_figures(binary):
    output = subprocess.run([binary, "--benchmark_filter=BM_Chunk"], check=True,
                            capture_output=True, text=True).stdout
    figures = {}
    for name in ("BM_ChunkLineOfLongText", "BM_ChunkLineByMemchr", "BM_ChunkNumberOfWords"):
        match = re.search(name + r"\S*\s+([\d.]+) ms", output)
        if match is None:
            sys.exit("no figure for " + name + " in the benchmark output:\n" + output)
        figures[name] = float(match.group(1)) / 1000
    return figures


def python_split_seconds(text):
    best = None
    for _ in range(RUNS):
        start = time.perf_counter()
        len(text.split())
        seconds = time.perf_counter() - start
        best = seconds if best is None else min(best, seconds)
    return best


def main():
    run_under_system_python()
    if len(sys.argv) != 2:
        sys.exit("usage: run_chunk_bench.py path/to/script_bench")
    figures = engine_figures(sys.argv[1])
    line = figures["BM_ChunkLineOfLongText"]
    scan = figures["BM_ChunkLineByMemchr"]
    print(f"line 50,000 of 100,000 lines, 1,000 reads: engine {line:.3f} s, "
          f"memchr {scan:.3f} s, engine / memchr {line / scan:.2f} (goal 3)")
    words = figures["BM_ChunkNumberOfWords"]
    python = python_split_seconds(words_text())
    print(f"the number of words of 10 MB: engine {words:.3f} s, python {python:.3f} s, "
          f"engine / python {words / python:.2f} (goal 2)")


if __name__ == "__main__":
    main()
