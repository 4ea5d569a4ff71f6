#!/usr/bin/python3
"""Times packed projects as a user writes them beside the same programs in
Debian's Python 3 and in Lua 5.4, whole process each: start-up, the work and
the exit.

Each program is a main stack whose "startUp" handler does the work and
writes what it found, packed into a copy of the engine with
tools/pack-project.py; its twins are a Python and a Lua script. The data the
programs read (a 50 MB text file) and the packed copies are made in the
build tree. Every program's three outputs are compared first; then the
programs run in turn, each side right after the other, --runs times, and the
fastest run of each side is compared (the machine changes speed by as much
as twice from one second to the next).

    bench/script/run_project_bench.py --engine build/bin/kestrovian --work build/project-bench
"""

import argparse
import os
import pathlib
import random
import subprocess
import sys
import threading
import time

PYTHON = "/usr/bin/python3"
LUA = "lua5.4"
REPOSITORY = pathlib.Path(__file__).resolve().parent.parent.parent

CALLS = 10_000_000
FIB_ARGUMENT = 27
LOOP_COUNT = 10_000_000
ARRAY_KEYS = 1_000_000
APPENDS = 1_000_000
FILE_BYTES = 50 << 20
WORD_COUNT_LINES = 200_000
# A program that runs longer has hung (a stack script that does not compile
# never quits).
TIMEOUT_SECONDS = 300

# The stack script's start: "startUp" runs the program, opening the stack ends
# the run.
STACK_END = """
on openStack
   quit
end openStack
"""

PROGRAMS = {}


def program(name, stack, python, lua):
    PROGRAMS[name] = (stack, python, lua)


def call_programs(kind, privacy):
    """A loop calling a command or a function of the stack script with two
    arguments in variables, ten million times."""
    declaration = {"command": "on", "function": "function"}[kind]
    if privacy == "private":
        declaration = "private " + {"command": "command", "function": "function"}[kind]
    if kind == "command":
        call, result, body, python_body, lua_body = "callee tFirst, tSecond", "i", "", "pass", ""
        python_call, python_result = "callee(first, second)", "i"
        lua_call, lua_result = "callee(first, second)\n   x = i", "x"
    else:
        call, result, body, python_body, lua_body = (
            "put callee(tFirst, tSecond) into x", "x", "   return b\n", "return b", "   return b\n")
        python_call, python_result = "x = callee(first, second)", "x"
        lua_call, lua_result = "x = callee(first, second)", "x"
    program(f"{privacy} {kind} calls, variable arguments", f"""
on startUp
   put 1 into tFirst
   put 2 into tSecond
   repeat with i = 1 to {CALLS}
      {call}
   end repeat
   put {result}
end startUp

{declaration} callee a, b
{body}end callee
""", f"""
def callee(a, b):
    {python_body}

first, second = 1, 2
for i in range(1, {CALLS} + 1):
    {python_call}
print({python_result})
""", f"""
local function callee(a, b)
{lua_body}end

local first, second = 1, 2
local x
for i = 1, {CALLS} do
   {lua_call}
end
print({lua_result})
""")


# Start-up and exit alone: what every other program pays before its work.
program("start-up, a project that only writes", """
on startUp
   put "ready"
end startUp
""", """
print("ready")
""", """
print("ready")
""")

for call_kind in ("command", "function"):
    for call_privacy in ("public", "private"):
        call_programs(call_kind, call_privacy)

program(f"fib({FIB_ARGUMENT})", f"""
on startUp
   put fib({FIB_ARGUMENT})
end startUp

function fib n
   if n < 2 then return n
   return fib(n - 1) + fib(n - 2)
end fib
""", f"""
def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)

print(fib({FIB_ARGUMENT}))
""", f"""
local function fib(n)
   if n < 2 then return n end
   return fib(n - 1) + fib(n - 2)
end

print(fib({FIB_ARGUMENT}))
""")

program(f"loop adding {LOOP_COUNT // 1_000_000}M", f"""
on startUp
   put 0 into tSum
   repeat with i = 1 to {LOOP_COUNT}
      add i to tSum
   end repeat
   put tSum
end startUp
""", f"""
total = 0
for i in range(1, {LOOP_COUNT} + 1):
    total += i
print(total)
""", f"""
local total = 0
for i = 1, {LOOP_COUNT} do
   total = total + i
end
print(total)
""")

program(f"{ARRAY_KEYS // 1_000_000}M-key array fill and sum", f"""
on startUp
   repeat with i = 1 to {ARRAY_KEYS}
      put i into tArray[i]
   end repeat
   put 0 into tSum
   repeat for each element tValue in tArray
      add tValue to tSum
   end repeat
   put tSum
end startUp
""", f"""
array = {{}}
for i in range(1, {ARRAY_KEYS} + 1):
    array[i] = i
total = 0
for value in array.values():
    total += value
print(total)
""", f"""
local array = {{}}
for i = 1, {ARRAY_KEYS} do
   array[i] = i
end
local total = 0
for _, value in pairs(array) do
   total = total + value
end
print(total)
""")

program(f"put after {APPENDS * 10 // 1_000_000} MB", f"""
on startUp
   repeat {APPENDS} times
      put "0123456789" after tText
   end repeat
   put the length of tText
end startUp
""", f"""
text = ""
for _ in range({APPENDS}):
    text += "0123456789"
print(len(text))
""", f"""
local parts = {{}}
for i = 1, {APPENDS} do
   parts[i] = "0123456789"
end
print(#table.concat(parts))
""")

program("url \"file:\" of 50 MB", """
on startUp
   put url ("file:" & "@DATA@") into tText
   put the length of tText
end startUp
""", """
with open("@DATA@") as source:
    text = source.read()
print(len(text))
""", """
local source = io.open("@DATA@")
local text = source:read("a")
source:close()
print(#text)
""")

program("open file and read until eof, 50 MB", """
on startUp
   open file "@DATA@" for read
   read from file "@DATA@" until eof
   close file "@DATA@"
   put the length of it
end startUp
""", PROGRAMS["url \"file:\" of 50 MB"][1], PROGRAMS["url \"file:\" of 50 MB"][2])

program("for each line of 50 MB", """
on startUp
   put url ("file:" & "@DATA@") into tText
   put 0 into tLines
   put 0 into tChars
   repeat for each line tLine in tText
      add 1 to tLines
      add the length of tLine to tChars
   end repeat
   put tLines && tChars
end startUp
""", """
with open("@DATA@") as source:
    text = source.read()
lines = chars = 0
for line in text.split("\\n")[:-1]:
    lines += 1
    chars += len(line)
print(lines, chars)
""", """
local source = io.open("@DATA@")
local text = source:read("a")
source:close()
local lines, chars = 0, 0
for line in text:gmatch("([^\\n]*)\\n") do
   lines = lines + 1
   chars = chars + #line
end
print(lines, chars)
""")

program("for each item of 50 MB", """
on startUp
   put url ("file:" & "@DATA@") into tText
   put 0 into tItems
   put 0 into tChars
   repeat for each item tItem in tText
      add 1 to tItems
      add the length of tItem to tChars
   end repeat
   put tItems && tChars
end startUp
""", """
with open("@DATA@") as source:
    text = source.read()
items = chars = 0
for item in text.split(","):
    items += 1
    chars += len(item)
print(items, chars)
""", """
local source = io.open("@DATA@")
local text = source:read("a")
source:close()
local items, chars = 0, 0
for item in (text .. ","):gmatch("([^,]*),") do
   items = items + 1
   chars = chars + #item
end
print(items, chars)
""")

program(f"word count of {WORD_COUNT_LINES // 1000}k lines", """
on startUp
   put url ("file:" & "@WORDS@") into tText
   repeat for each word tWord in tText
      add 1 to tCounts[tWord]
   end repeat
   put the number of lines of the keys of tCounts && tCounts["alpha"]
end startUp
""", """
with open("@WORDS@") as source:
    text = source.read()
counts = {}
for word in text.split():
    counts[word] = counts.get(word, 0) + 1
print(len(counts), counts["alpha"])
""", """
local source = io.open("@WORDS@")
local text = source:read("a")
source:close()
local counts, keys = {}, 0
for word in text:gmatch("%S+") do
   local count = counts[word]
   if count == nil then keys = keys + 1 end
   counts[word] = (count or 0) + 1
end
print(keys, counts["alpha"])
""")

program("regex filter of the 50 MB lines", """
on startUp
   put url ("file:" & "@DATA@") into tText
   filter lines of tText matching regex pattern "q[0-9]+z"
   put the number of lines of tText
end startUp
""", """
import re
with open("@DATA@") as source:
    text = source.read()
pattern = re.compile("q[0-9]+z")
print(sum(1 for line in text.split("\\n")[:-1] if pattern.search(line)))
""", """
local source = io.open("@DATA@")
local text = source:read("a")
source:close()
local count = 0
for line in text:gmatch("([^\\n]*)\\n") do
   if line:find("q%d+z") then count = count + 1 end
end
print(count)
""")

WORDS = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa"]


def make_data(work):
    """The text files: 50 MB of lines of comma-separated fields, some holding
    "q", digits and "z", and a shorter file of words; made once."""
    data = work / "lines.txt"
    if not data.exists() or data.stat().st_size < FILE_BYTES:
        generator = random.Random(47)
        fields = []
        for _ in range(5000):
            letters = "".join(generator.choice("abcdefghijklmnopqrstuvwxyz ")
                              for _ in range(generator.randint(1, 9)))
            if generator.random() < 0.1:
                letters += "q" + str(generator.randint(0, 999)) + "z"
            fields.append(letters)
        lines = []
        size = 0
        while size < FILE_BYTES:
            line = ",".join(generator.choices(fields, k=generator.randint(2, 8)))
            lines.append(line)
            size += len(line) + 1
        data.write_text("\n".join(lines) + "\n")
    words = work / "words.txt"
    if not words.exists():
        generator = random.Random(48)
        vocabulary = WORDS + [f"w{index}" for index in range(20000)]
        words.write_text("\n".join(
            " ".join(generator.choice(vocabulary) if generator.random() < 0.7
                     else generator.choice(WORDS) for _ in range(generator.randint(3, 12)))
            for _ in range(WORD_COUNT_LINES)) + "\n")
    return {"@DATA@": str(data), "@WORDS@": str(words)}


def python_with_main(text):
    """The Python program with its top-level statements moved into a
    function, as a Python programmer would time them: names inside a function
    are its fast locals, not the module's dictionary. Functions and imports
    stay at the top."""
    top, body = [], []
    target = body
    for line in text.strip("\n").split("\n"):
        if line and not line[0].isspace():
            target = top if line.startswith(("def ", "import ")) else body
        target.append(line)
    return "\n".join(top + ["", "def main():"] + ["    " + line for line in body]
                     + ["", "main()", ""])


def fill(text, data):
    for marker, path in data.items():
        text = text.replace(marker, path)
    return text


def make_programs(engine, work, data):
    """Packs each program and writes its twins; answers name -> the three
    command lines."""
    made = {}
    for index, (name, (stack, python, lua)) in enumerate(PROGRAMS.items()):
        base = work / f"program{index}"
        main = base.with_suffix(".kes")
        main.write_text(f'script "Bench{index}"\n' + fill(stack, data) + STACK_END)
        packed = base.with_suffix(".bin")
        subprocess.run([sys.executable, str(REPOSITORY / "tools" / "pack-project.py"),
                        "--engine", engine, "--main", str(main), "--output", str(packed)],
                       check=True, capture_output=True)
        python_file = base.with_suffix(".py")
        python_file.write_text(python_with_main(fill(python, data)))
        lua_file = base.with_suffix(".lua")
        lua_file.write_text(fill(lua, data))
        made[name] = ([str(packed), "-u"], [PYTHON, str(python_file)], [LUA, str(lua_file)])
    return made


def output_of(command):
    return subprocess.run(command, check=True, capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, timeout=TIMEOUT_SECONDS).stdout.split()


def seconds_of(command):
    """The wall-clock time of one run. The wait blocks until the process
    ends (a wait with a timeout polls, and would round the time up to its
    polling step); a timer ends a run that hangs."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    watchdog = threading.Timer(TIMEOUT_SECONDS, process.kill)
    watchdog.start()
    status = process.wait()
    seconds = time.perf_counter() - start
    watchdog.cancel()
    if status != 0:
        sys.exit(f"{command[0]} failed with status {status}")
    return seconds


def version_of(command):
    result = subprocess.run(command, capture_output=True, text=True)
    return (result.stdout + result.stderr).split("\n")[0].strip()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True, help="path/to/kestrovian")
    parser.add_argument("--work", required=True, help="a folder of the build tree for the data")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", help="run the programs whose name holds this text")
    arguments = parser.parse_args()
    work = pathlib.Path(arguments.work)
    work.mkdir(parents=True, exist_ok=True)
    programs = make_programs(os.path.abspath(arguments.engine), work, make_data(work))
    try:
        if arguments.only:
            programs = {name: sides for name, sides in programs.items() if arguments.only in name}
        compare(programs, arguments.runs)
    finally:
        # Each packed copy holds a whole engine: they go once timed.
        for packed in work.glob("program*.bin"):
            packed.unlink()


def compare(programs, runs):
    """Checks that the three sides of every program write the same, then
    times them in turn and prints each side's fastest run."""
    print(f"python: {PYTHON}, {version_of([PYTHON, '--version'])}")
    print(f"lua: {LUA}, {version_of([LUA, '-v'])}")
    failed = False
    for name, sides in programs.items():
        outputs = [output_of(side) for side in sides]
        if outputs[0] != outputs[1] or outputs[0] != outputs[2]:
            print(f"{name}: the outputs differ: ours {outputs[0]}, python {outputs[1]}, lua {outputs[2]}")
            failed = True
    if failed:
        sys.exit(1)

    best = {name: [float("inf")] * 3 for name in programs}
    for _ in range(runs):
        for name, sides in programs.items():
            for index, side in enumerate(sides):
                best[name][index] = min(best[name][index], seconds_of(side))
    print(f"the fastest of {runs} interleaved runs, whole process:")
    print(f"{'program':48} {'ours s':>8} {'python s':>9} {'lua s':>8} {'/python':>8} {'/lua':>7}")
    for name, (ours, python, lua) in best.items():
        print(f"{name:48} {ours:8.3f} {python:9.3f} {lua:8.3f} {ours / python:8.2f} {ours / lua:7.2f}")


if __name__ == "__main__":
    main()
