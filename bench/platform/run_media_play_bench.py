#!/usr/bin/env python3
"""Plays a 60 s 44.1 kHz 16-bit stereo WAVE to the null sink four ways and
prints the CPU seconds of each: the media graph alone, the platform player
(its event window and 100 ms tick on top), an audio clip's wave output
(polled every 250 ms), and gst-launch-1.0 with filesrc,
wavparse, audioconvert, audioresample, volume and fakesink sync=true.
Usage: run_media_play_bench.py path/to/media_play_bench [--seconds N]"""

import argparse
import resource
import struct
import subprocess
import sys
import tempfile
import os


def write_wave(path, seconds):
    frames = 44100 * seconds
    data = struct.pack("<hh", 1000, -1000) * frames
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 2, 44100, 176400, 4, 16) + b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as out:
        out.write(header + data)


def child_cpu(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        sys.exit("%s failed: %s" % (command[0], result.stderr.decode(errors="replace")))
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--seconds", type=int, default=60)
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        wave = os.path.join(folder, "long.wav")
        write_wave(wave, arguments.seconds)
        graph = child_cpu([arguments.binary, wave, "graph"])
        player = child_cpu([arguments.binary, wave, "player"])
        clip = child_cpu([arguments.binary, wave, "clip"])
        launch = child_cpu(["gst-launch-1.0", "-q", "filesrc", "location=" + wave, "!", "wavparse",
                            "!", "audioconvert", "!", "audioresample", "!", "volume", "!",
                            "fakesink", "sync=true"])
    print(f"{arguments.seconds} s of 44.1 kHz stereo to the null sink, CPU seconds:")
    print(f"  media graph      {graph:.3f}  ({graph / launch:.2f}x gst-launch-1.0)")
    print(f"  platform player  {player:.3f}  ({player / launch:.2f}x gst-launch-1.0)")
    print(f"  wave output      {clip:.3f}  ({clip / launch:.2f}x gst-launch-1.0)")
    print(f"  gst-launch-1.0   {launch:.3f}")


if __name__ == "__main__":
    main()
