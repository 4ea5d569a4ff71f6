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
every other file after it in sorted order, each entry deflated. With
--uninstaller NAME the same project is packed a second time without the
payload, and that program goes into the payload as the item NAME, so that an
installer can leave an uninstaller that does not carry the payload again.

The engine loads its security library (kessecurity.so: TLS and encryption)
and its PDF printer library (kespdfprinter.so: "open printing to pdf") from
its own folder, so each library is copied from the engine's folder to the
output's, and a line says where it went (or that it was missing).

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

# The libraries the engine loads from its own folder, with what fails
# without each.
LIBRARIES = (("kessecurity.so", "TLS and encryption"),
             ("kespdfprinter.so", "printing to pdf"))
# The uninstaller item is a whole engine: deflated quickly, not tightly.
UNINSTALLER_LEVEL = 1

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


def build_payload(path, extra=None):
    """The payload archive: a ZIP file as it is, or a folder zipped. The
    extra item (name, bytes), when given, goes in after the folder's files."""
    if not os.path.isdir(path):
        if extra is not None:
            sys.exit("pack-project: --uninstaller needs a payload folder, not a ZIP file")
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
        if extra is not None:
            if extra[0] in names:
                sys.exit("pack-project: the payload already holds an item " + extra[0])
            info = zipfile.ZipInfo(extra[0], date_time=(2000, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, extra[1], compresslevel=UNINSTALLER_LEVEL)
    return buffer.getvalue()


def add_section(arguments, name, data, engine, output=None):
    """A copy of the engine, at the output (by default the packed program),
    with the named section replaced by the data."""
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
        shutil.move(packed, output or arguments.output)


def copy_libraries(engine, output):
    """Puts the engine's loaded libraries beside the packed program."""
    folder = os.path.dirname(os.path.abspath(output))
    for library, feature in LIBRARIES:
        source = os.path.join(os.path.dirname(os.path.abspath(engine)), library)
        target = os.path.join(folder, library)
        if not os.path.exists(source):
            print("pack-project: no %s beside %s: %s will fail in %s"
                  % (library, engine, feature, output))
        elif os.path.exists(target) and os.path.samefile(source, target):
            print("pack-project: %s is already in %s" % (library, folder))
        else:
            shutil.copy(source, target)
            print("pack-project: copied %s into %s" % (library, folder))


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
    parser.add_argument("--uninstaller", metavar="NAME",
                        help="add the project packed without the payload as the payload item NAME")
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

    if arguments.uninstaller is not None and (arguments.payload is None or arguments.side_file):
        sys.exit("pack-project: --uninstaller needs --payload and no --side-file")
    add_section(arguments, ".project", payload, arguments.engine)
    if arguments.payload is not None:
        extra = None
        if arguments.uninstaller is not None:
            # The program as packed so far: the engine and the project, no payload.
            with open(arguments.output, "rb") as handle:
                extra = (arguments.uninstaller, handle.read())
        archive = build_payload(arguments.payload, extra)
        add_section(arguments, ".payload", struct.pack("<I", len(archive) + 4) + archive,
                    arguments.output)
    os.chmod(arguments.output, 0o755)
    copy_libraries(arguments.engine, arguments.output)


if __name__ == "__main__":
    main()
