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

With --payload an installer's payload goes into the ".payload" section the
same way (a little-endian length word counting itself, then the archive): a
ZIP file is taken as it is; a folder is zipped, its "manifest.txt" first and
every other file after it in sorted order, each entry deflated.

    pack-project.py --engine build/bin/kestrovian --main examples/hello/hello.kes \\
        --startup examples/hello/startup.txt --output build/bin/hello
"""

import argparse
import hashlib
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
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


def build_payload(path):
    """The payload archive: a ZIP file as it is, or a folder zipped."""
    if not os.path.isdir(path):
        with open(path, "rb") as handle:
            return handle.read()
    names = []
    for directory, folders, files in os.walk(path):
        folders.sort()
        for name in sorted(files):
            full = os.path.join(directory, name)
            names.append(os.path.relpath(full, path).replace(os.sep, "/"))
    names.sort(key=lambda name: (name != "manifest.txt", name))
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name in names:
            info = zipfile.ZipInfo(name, date_time=(2000, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(path, name), "rb") as handle:
                archive.writestr(info, handle.read())
    return buffer.getvalue()


def add_section(arguments, name, data, engine):
    """A copy of the engine with the named section replaced by the data."""
    with tempfile.TemporaryDirectory() as folder:
        section_file = os.path.join(folder, "section.bin")
        with open(section_file, "wb") as handle:
            handle.write(data)
        packed = os.path.join(folder, "packed")
        result = subprocess.run([arguments.objcopy, "--remove-section", name,
                                 "--add-section", name + "=" + section_file,
                                 "--set-section-flags", name + "=contents,readonly",
                                 engine, packed])
        if result.returncode != 0:
            sys.exit("pack-project: objcopy failed")
        shutil.move(packed, arguments.output)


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
    parser.add_argument("--payload",
                        help="an installer payload: a folder to zip or a ZIP file taken as is")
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

    add_section(arguments, ".project", payload, arguments.engine)
    if arguments.payload is not None:
        archive = build_payload(arguments.payload)
        add_section(arguments, ".payload", struct.pack("<I", len(archive) + 4) + archive,
                    arguments.output)
    os.chmod(arguments.output, 0o755)


if __name__ == "__main__":
    main()
