#!/usr/bin/env python3
"""Writes this case's fixtures: the delta in payload/ and the damaged
payload archives in files/. Run it again after changing them."""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from zip_fixtures import DEFLATED, DIRECTORY_ENTRY, STORED, archive  # noqa: E402


def delta(old, new):
    """Adds each byte of old to the diff for the shared length, then the rest
    of new as extra bytes."""
    shared = min(len(old), len(new))
    diff = bytes((new[i] - old[i]) & 0xFF for i in range(shared))
    extra = new[shared:]
    control = struct.pack(">IIi", shared, len(extra), 0)
    return struct.pack(">IIII", len(control), len(diff), len(extra), len(new)) + control + diff + extra


def directory_entry(data):
    return data.rindex(DIRECTORY_ENTRY)


def write(path, data):
    with open(os.path.join(HERE, path), "wb") as handle:
        handle.write(data)


def main():
    with open(os.path.join(HERE, "payload", "data-old.txt"), "rb") as handle:
        old = handle.read()
    write("payload/data.delta", delta(old, b"data, version 2: patched in place\n"))

    text = b"replacement text " * 40
    write("files/unsafe.zip", archive([("../escape.txt", text, DEFLATED)]))

    bad_crc = archive([("a.txt", text, STORED)])
    bad_crc[directory_entry(bad_crc) + 16] ^= 0xFF
    write("files/bad-crc.zip", bad_crc)

    # The deflated data cut to half its length.
    truncated = archive([("a.txt", text, DEFLATED)])
    at = directory_entry(truncated) + 20
    size = struct.unpack_from("<I", truncated, at)[0]
    struct.pack_into("<I", truncated, at, size // 2)
    write("files/truncated.zip", truncated)

    method = archive([("a.txt", text, STORED)])
    struct.pack_into("<H", method, directory_entry(method) + 10, 12)
    struct.pack_into("<H", method, 8, 12)
    write("files/method-12.zip", method)


if __name__ == "__main__":
    main()
