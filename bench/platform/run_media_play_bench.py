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
           [--engine build/bin/kestrovian]"""

import argparse
import resource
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


def child_cpu(command, cwd=None, env=None):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd,
                            env=env)
    if result.returncode != 0:
        sys.exit("%s failed: %s" % (command[0], result.stderr.decode(errors="replace")))
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    # What a row tells of itself on stderr (the player: its thread's share).
    NOTES.extend(line for line in result.stderr.decode(errors="replace").splitlines()
                 if line.startswith("player thread "))
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--engine", help="the engine executable, for the player control's row")
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        wave = os.path.join(folder, "long.wav")
        write_wave(wave, arguments.seconds)
        rows = [("media graph", child_cpu([arguments.binary, wave, "graph"])),
                ("platform player", child_cpu([arguments.binary, wave, "player"])),
                ("wave output", child_cpu([arguments.binary, wave, "clip"]))]
        if arguments.engine:
            program = packed_engine(os.path.abspath(arguments.engine), folder, wave)
            place = os.path.dirname(program)
            environment = dict(os.environ, QV_WIN32_AUDIO_SINK="null",
                               QV_WIN32_REGISTRY=os.path.join(place, "registry"),
                               QV_WIN32_DRIVE_ROOTS="C=" + place)
            rows.append(("player control", child_cpu([program], cwd=place, env=environment)))
        launch = child_cpu([PEER, "-q", "filesrc", "location=" + wave, "!", "wavparse",
                            "!", "audioconvert", "!", "audioresample", "!", "volume", "!",
                            "fakesink", "sync=true"])
    version = subprocess.run([PEER, "--version"], capture_output=True, text=True).stdout
    version = version.splitlines()[0] if version else PEER
    print(f"{arguments.seconds} s of 44.1 kHz stereo to the null sink, CPU seconds:")
    for name, seconds in rows:
        print(f"  {name:<16} {seconds:.3f}  ({seconds / launch:.2f}x {PEER})")
    print(f"  {PEER}  {launch:.3f}  ({version})")
    for note in NOTES:
        print(f"  {note}")


if __name__ == "__main__":
    main()
