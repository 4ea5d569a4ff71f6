#!/usr/bin/env python3
"""Writes this case's damaged payloads in files/, each as the contents of a
".payload" section (a little-endian length word that counts itself, then
the archive), which the case puts into copies of the installer in place of
its own: each manifest makes a folder and a file before a step that fails,
so that the installer has something to roll back. Run it again after
changing them."""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from zip_fixtures import DEFLATED, DIRECTORY_ENTRY, LOCAL_HEADER, STORED, archive  # noqa: E402

GOOD = b"a file that goes again\n"
TEXT = b"replacement text " * 40


def manifest(*lines):
    return "".join(line + "\r\n" for line in lines).encode()


def write(name, archive_bytes):
    with open(os.path.join(HERE, "files", name), "wb") as handle:
        handle.write(struct.pack("<I", len(archive_bytes) + 4) + archive_bytes)


def payload(last_line, last_entry):
    entries = [("manifest.txt", manifest("folder\tapp", "file\tapp/good.txt", last_line),
                DEFLATED),
               ("app/good.txt", GOOD, DEFLATED)]
    if last_entry is not None:
        entries.append(last_entry)
    return archive(entries)


def main():
    write("climbs-out.payload", payload("file\t../escape.txt", ("../escape.txt", TEXT, DEFLATED)))

    bad_crc = payload("file\tapp/bad.txt", ("app/bad.txt", TEXT, STORED))
    bad_crc[bad_crc.rindex(DIRECTORY_ENTRY) + 16] ^= 0xFF
    write("bad-crc.payload", bad_crc)

    # The last entry's deflated data cut to half its length.
    truncated = payload("file\tapp/cut.txt", ("app/cut.txt", TEXT, DEFLATED))
    at = truncated.rindex(DIRECTORY_ENTRY) + 20
    struct.pack_into("<I", truncated, at, struct.unpack_from("<I", truncated, at)[0] // 2)
    write("truncated.payload", truncated)

    method = payload("file\tapp/odd.txt", ("app/odd.txt", TEXT, STORED))
    struct.pack_into("<H", method, method.rindex(DIRECTORY_ENTRY) + 10, 12)
    struct.pack_into("<H", method, method.rindex(LOCAL_HEADER) + 8, 12)
    write("method-12.payload", method)


if __name__ == "__main__":
    main()
