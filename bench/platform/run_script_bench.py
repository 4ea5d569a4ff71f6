#!/usr/bin/env python3
"""Times the engine's JavaScript on a recursive Fibonacci number beside
/usr/bin/node running the same function, and prints both figures.

    bench/platform/run_script_bench.py --bench build/bin/script_environment_bench
"""
import argparse
import json
import os
import subprocess
import sys
import time

FIB = "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }"


def engine_ms(bench):
    out = subprocess.run([bench, "--benchmark_filter=Fibonacci25", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    runs = json.loads(out)["benchmarks"]
    return runs[0]["real_time"]


def peer_ms(peer, repeats=20):
    script = FIB + "var t=process.hrtime.bigint();for(var i=0;i<%d;i++)fib(25);" \
        "console.log(Number(process.hrtime.bigint()-t)/1e6/%d);" % (repeats, repeats)
    out = subprocess.run([peer, "-e", script], check=True, capture_output=True, text=True).stdout
    return float(out.strip())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", required=True)
    parser.add_argument("--peer", default="/usr/bin/node")
    args = parser.parse_args()
    ours = engine_ms(args.bench)
    print("fib(25) engine javascript: %.2f ms" % ours)
    if os.path.exists(args.peer):
        theirs = peer_ms(args.peer)
        print("fib(25) %s: %.2f ms (%.1fx)" % (args.peer, theirs, ours / theirs if theirs else 0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
