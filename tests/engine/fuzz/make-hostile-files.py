#!/usr/bin/env python3
"""Writes the hostile-file fixtures of the file readers into the fuzz corpus.

Each states a length far beyond the bytes that follow it, so a reader that
allocated a length before checking it against what is left would ask for
gigabytes:

  capsule-long-script.bin   a capsule fuzz input (the flags byte 1: deflate
                            the rest; a piece byte) holding one main-stack
                            section: a 2700 stack whose deferred script says
                            4 GB behind a 4-byte prefix.
  stack-long-script.bin     the same 2700 stack as a file of 290 bytes.
  stack-long-name.bin       an 8100 stack whose name says 2 GB behind a
                            compact length.

The tests of tests/engine/QVHostileFileTests.cpp read them from the corpus.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")

TAG_STACK = 3
SECTION_MAIN_STACK = 3
SECOND_DEFERRED_SCRIPT = 0x0100


def legacy_stack(script_length):
    """A 2700 stack record that stops after its deferred script's prefix."""
    body = b"KEST2700"
    body += b"\x00\x00"  # charset, second byte
    body += b"\x00\x00"  # the empty C string
    body += bytes([TAG_STACK])
    body += struct.pack(">I", 1)  # id
    body += b"\x00\x00"  # an empty name
    body += struct.pack(">I", 0)  # flags
    body += struct.pack(">HH", 0, 0)  # colour mask, colour count
    body += struct.pack(">H", SECOND_DEFERRED_SCRIPT)
    body += struct.pack(">hhHH", 0, 0, 0, 0)  # rectangle
    body += struct.pack(">I", script_length)
    return body


def modern_stack(name_length):
    """An 8100 stack record that stops after its name's compact length."""
    body = b"KEST8100" + b"\x00\x00" + b"\x00\x00" + bytes([TAG_STACK])
    body += struct.pack(">I", 1)
    first = 0x8000 | (name_length & 0x7FFF)
    body += struct.pack(">HH", first, name_length >> 15)
    return body


def capsule():
    stack = legacy_stack(0xFFFFFFF0)
    header = struct.pack(">I", (SECTION_MAIN_STACK << 24) | len(stack))
    data = header + stack
    while len(data) % 4:
        data += b"\x00"
    return b"\x01\x00" + data


def stack_file():
    data = legacy_stack(0xFFFFFFF0)
    return data + b"\x00" * (290 - len(data))


def main():
    os.makedirs(CORPUS, exist_ok=True)
    files = {
        "capsule-long-script.bin": capsule(),
        "stack-long-script.bin": stack_file(),
        "stack-long-name.bin": modern_stack(0x7FFFFFFF) + b"\x00" * 16,
    }
    for name, data in files.items():
        with open(os.path.join(CORPUS, name), "wb") as out:
            out.write(data)
        print(name, len(data))


if __name__ == "__main__":
    main()
