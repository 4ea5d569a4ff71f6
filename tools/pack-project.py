#!/usr/bin/env python3
"""Packs a project capsule and puts it into a copy of the engine.

The capsule is one raw deflate stream of 4-byte-aligned sections, each with
a big-endian header word (bit 31 extended, bits 24-30 type, bits 0-23
length; an extended header adds a word with type bits 7-30 and length bits
24-31): an 8-byte zero prologue, the main stack, the auxiliary stacks, the
start-up script (native text ended by a NUL), the MD5 digest of every byte
before it, and the epilogue. A stack whose file begins with a stack-file
header is packed as a binary stack, any other as a script-only stack.

The engine copy carries the capsule in its ".project" section behind a
little-endian length word that counts itself; with --side-file the section
holds only a negative length word and the capsule goes to "<output>.dat".

    pack-project.py --engine build/bin/kestrovian --main examples/hello/hello.kes \\
        --startup examples/hello/startup.txt --output build/bin/hello
"""

import argparse
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

PROLOGUE, DIGEST, MAIN_STACK, MAIN_SCRIPT_ONLY = 1, 2, 3, 4
AUXILIARY_STACK, AUXILIARY_SCRIPT_ONLY, STARTUP_SCRIPT, EPILOGUE = 7, 8, 10, 0


def section(kind, data):
    """One section: header, data and padding to a multiple of 4."""
    length = len(data)
    if kind > 0x7F or length > 0xFFFFFF:
        header = struct.pack(">II", 0x80000000 | ((kind & 0x7F) << 24) | (length & 0xFFFFFF),
                             ((kind >> 7) << 8) | (length >> 24))
    else:
        header = struct.pack(">I", (kind << 24) | length)
    padding = (-(len(header) + length)) % 4
    return header + data + b"\0" * padding


def is_binary_stack(data):
    if data[:4] == b"KEST" and len(data) >= 8:
        return True
    return data[:10] == b"#!/bin/sh\n" and b"\n# Quorvane " in data[:255]


def stack_section(path, main):
    with open(path, "rb") as handle:
        data = handle.read()
    if is_binary_stack(data):
        kind = MAIN_STACK if main else AUXILIARY_STACK
    else:
        kind = MAIN_SCRIPT_ONLY if main else AUXILIARY_SCRIPT_ONLY
    return section(kind, data)


def build_capsule(main, auxiliaries, startup, digest=True):
    inflated = section(PROLOGUE, b"\0" * 8)
    inflated += stack_section(main, True)
    for path in auxiliaries:
        inflated += stack_section(path, False)
    if startup is not None:
        with open(startup, "rb") as handle:
            inflated += section(STARTUP_SCRIPT, handle.read().split(b"\0")[0] + b"\0")
    if digest:
        inflated += section(DIGEST, hashlib.md5(inflated).digest())
    inflated += section(EPILOGUE, b"")
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    return compressor.compress(inflated) + compressor.flush()


def main():
    parser = argparse.ArgumentParser(description="Pack a project into a copy of the engine.")
    parser.add_argument("--engine", required=True, help="the engine executable to copy")
    parser.add_argument("--main", required=True, help="the main stack file")
    parser.add_argument("--aux", action="append", default=[], help="an auxiliary stack file")
    parser.add_argument("--startup", help="a file holding the start-up script")
    parser.add_argument("--output", required=True, help="the packed executable to write")
    parser.add_argument("--side-file", action="store_true",
                        help="put the capsule in <output>.dat instead of the section")
    parser.add_argument("--no-digest", action="store_true", help="leave the digest section out")
    parser.add_argument("--objcopy", default=os.environ.get("OBJCOPY", "objcopy"))
    arguments = parser.parse_args()

    capsule = build_capsule(arguments.main, arguments.aux, arguments.startup,
                            not arguments.no_digest)
    if arguments.side_file:
        with open(arguments.output + ".dat", "wb") as handle:
            handle.write(capsule)
        payload = struct.pack("<i", -1)
    else:
        payload = struct.pack("<I", len(capsule) + 4) + capsule

    with tempfile.TemporaryDirectory() as folder:
        section_file = os.path.join(folder, "project.bin")
        with open(section_file, "wb") as handle:
            handle.write(payload)
        packed = os.path.join(folder, "packed")
        result = subprocess.run([arguments.objcopy, "--remove-section", ".project",
                                 "--add-section", ".project=" + section_file,
                                 "--set-section-flags", ".project=contents,readonly",
                                 arguments.engine, packed])
        if result.returncode != 0:
            sys.exit("pack-project: objcopy failed")
        shutil.move(packed, arguments.output)
    os.chmod(arguments.output, 0o755)


if __name__ == "__main__":
    main()
