#!/usr/bin/python3
"""Runs the extension language's benchmarks and the same programs in lua5.4
and /usr/bin/python3, and prints the figures side by side: a counted loop of
ten million rounds, ten million calls of a handler with two arguments from
such a loop, ten million additions, and the recursive Fibonacci function of
27 (the engine's last two through the library's arithmetic). Each side runs a few rounds, in turn --runs times, and the
fastest round of each is compared."""

import argparse
import pathlib
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from benchmark_figures import engine_window_seconds, run_under_system_python  # noqa: E402

ROUNDS = 10_000_000
FIBONACCI = 27
LUA = "/usr/bin/lua5.4"

LUA_PROGRAMS = {
    "loop": "local t = os.clock() for i = 1, %d do end print(os.clock() - t)" % ROUNDS,
    "calls": ("local function callee(a, b) return b end "
              "local t = os.clock() for i = 1, %d do local x = callee(1, 2) end "
              "print(os.clock() - t)" % ROUNDS),
    "add": ("local t = os.clock() local total = 0 for i = 1, %d do total = total + 1 end "
            "print(os.clock() - t)" % ROUNDS),
    "fib": ("local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end "
            "local t = os.clock() local x = fib(%d) print(os.clock() - t)" % FIBONACCI),
}


def callee(a, b):
    return b


def python_loop():
    for _ in range(ROUNDS):
        pass


def python_calls():
    for _ in range(ROUNDS):
        callee(1, 2)


def python_add():
    total = 0
    for _ in range(ROUNDS):
        total += 1


def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)


def python_fib():
    fib(FIBONACCI)


def python_seconds(function):
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


def lua_seconds(program):
    return float(subprocess.run([LUA, "-e", program], check=True, capture_output=True,
                                text=True).stdout)


def main():
    run_under_system_python()
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", help="path/to/extension_bench")
    parser.add_argument("--runs", type=int, default=3)
    arguments = parser.parse_args()
    print(subprocess.run([LUA, "-v"], capture_output=True, text=True).stdout.strip())
    cases = [
        ("counted loop", "BM_CountedLoop", python_loop, "loop"),
        ("handler calls", "BM_HandlerCalls", python_calls, "calls"),
        ("adding numbers", "BM_AddLoop", python_add, "add"),
        ("fib(27)", "BM_Fibonacci", python_fib, "fib"),
    ]
    for title, name, function, lua in cases:
        engine, python, peer = [], [], []
        for _ in range(arguments.runs):
            engine += engine_window_seconds(arguments.binary, f"{name}/iterations:1", 1, 0.0)
            python.append(python_seconds(function))
            peer.append(lua_seconds(LUA_PROGRAMS[lua]))
        best_engine, best_python, best_lua = min(engine), min(python), min(peer)
        rounds = ROUNDS if lua != "fib" else 1
        print(f"{title} ({rounds} rounds):")
        for side, seconds in (("engine", best_engine), ("python", best_python), ("lua", best_lua)):
            print(f"  {side}: {seconds:.3f} s ({seconds / rounds * 1e9:.0f} ns a round)")
        print(f"  engine / python: {best_engine / best_python:.2f}, "
              f"engine / lua: {best_engine / best_lua:.2f}")


if __name__ == "__main__":
    main()
