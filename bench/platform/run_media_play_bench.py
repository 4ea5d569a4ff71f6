#!/usr/bin/env python3
"""Plays a 60 s 44.1 kHz 16-bit stereo WAVE to the null sink and prints the
CPU seconds of each way: the media graph alone, the platform player (its
event window and 100 ms tick on top), an audio clip's wave output (polled
every 250 ms), with --engine a player control in a stack window of the
engine (its controller bar shown, the script told of the time), and
/usr/bin/gst-launch-1.0 with filesrc, wavparse, audioconvert,
audioresample, volume and fakesink sync=true; then the CPU seconds the
platform player's own thread spent over its ticks.
Usage: run_media_play_bench.py path/to/media_play_bench [--seconds N]
           [--engine build/bin/kestrovian] [--runs N]"""

import argparse
import struct
import subprocess
import sys
import tempfile
import os
import shutil


def write_wave(path, seconds):
    frames = 44100 * seconds
    data = struct.pack("<hh", 1000, -1000) * frames
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 2, 44100, 176400, 4, 16) + b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as out:
        out.write(header + data)


PEER = "/usr/bin/gst-launch-1.0"
PACK_TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                         "pack-project.py")

# A stack that plays the wave in a player with its bar shown and quits when
# the player says it stopped.
PLAYER_STACK = """script "MediaPlayBench"
on openStack
   if the short name of this stack is not "MediaPlayBench" then exit openStack
   create player "P"
   set the rect of player "P" to 10,10,310,46
   set the showController of player "P" to true
   set the script of player "P" to "on playStopped" & return & "quit" & return & "end playStopped"
   set the filename of player "P" to "long.wav"
   play player "P"
end openStack
"""


def packed_engine(engine, folder, wave):
    """The engine packed with the player stack, in a folder of its own
    holding the wave."""
    place = os.path.join(folder, "engine")
    os.makedirs(place)
    shutil.copy(wave, os.path.join(place, "long.wav"))
    stack = os.path.join(place, "main.kes")
    with open(stack, "w") as out:
        out.write(PLAYER_STACK)
    program = os.path.join(place, "media_play")
    result = subprocess.run([sys.executable, PACK_TOOL, "--engine", engine, "--main", stack,
                             "--output", program], capture_output=True)
    if result.returncode != 0:
        sys.exit("packing failed: " + result.stderr.decode(errors="replace"))
    return program


NOTES = []


def start(command, cwd=None, env=None):
    return subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd,
                            env=env)


def cpu_of(process):
    """The CPU seconds of a started row's whole process, every thread
    counted; the run stops if the row failed."""
    pid, status, usage = os.wait4(process.pid, 0)
    error = process.stderr.read()
    process.stdout.close()
    process.stderr.close()
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit("%s failed: %s" % (process.args[0], error.decode(errors="replace")))
    # What a row tells of itself on stderr (the player: its thread's share).
    NOTES.extend(line for line in error.decode(errors="replace").splitlines()
                 if line.startswith("player thread "))
    return usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--engine", help="the engine executable, for the player control's row")
    parser.add_argument("--runs", type=int, default=1,
                        help="rounds to run; each row's fastest round is reported")
    arguments = parser.parse_args()
    best = {}
    with tempfile.TemporaryDirectory() as folder:
        wave = os.path.join(folder, "long.wav")
        write_wave(wave, arguments.seconds)
        commands = [("media graph", [arguments.binary, wave, "graph"], None, None),
                    ("platform player", [arguments.binary, wave, "player"], None, None),
                    ("wave output", [arguments.binary, wave, "clip"], None, None)]
        if arguments.engine:
            program = packed_engine(os.path.abspath(arguments.engine), folder, wave)
            place = os.path.dirname(program)
            environment = dict(os.environ, QV_WIN32_AUDIO_SINK="null",
                               QV_WIN32_REGISTRY=os.path.join(place, "registry"),
                               QV_WIN32_DRIVE_ROOTS="C=" + place)
            commands.append(("player control", [program], place, environment))
        commands.append((PEER, [PEER, "-q", "filesrc", "location=" + wave, "!", "wavparse",
                                "!", "audioconvert", "!", "audioresample", "!", "volume",
                                "!", "fakesink", "sync=true"], None, None))
        # Each round starts every row at once: they play in real time and use
        # a small part of a core, so a round takes the clip's length, and the
        # rows of one round meet the same machine.
        for _ in range(max(1, arguments.runs)):
            started = [(name, start(command, cwd, env)) for name, command, cwd, env in commands]
            for name, process in started:
                seconds = cpu_of(process)
                best[name] = min(best.get(name, seconds), seconds)
    launch = best.pop(PEER)
    version = subprocess.run([PEER, "--version"], capture_output=True, text=True).stdout
    version = version.splitlines()[0] if version else PEER
    rounds = f", fastest of {arguments.runs} rounds" if arguments.runs > 1 else ""
    print(f"{arguments.seconds} s of 44.1 kHz stereo to the null sink, CPU seconds{rounds}:")
    for name, seconds in best.items():
        print(f"  {name:<16} {seconds:.3f}  ({seconds / launch:.2f}x {PEER})")
    print(f"  {PEER}  {launch:.3f}  ({version})")
    for note in NOTES:
        print(f"  {note}")


if __name__ == "__main__":
    main()
