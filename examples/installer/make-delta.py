#!/usr/bin/env python3
"""Writes payload/settings.delta, the binary delta that turns the payload's
settings-base.txt into the installed app/settings.txt. Run it again after
changing either text."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
INSTALLED = b"colour=blue\nsize=large\nfirst run=true\n"


def delta(old, new):
    """One control triple: the shared length as byte-wise differences, then
    the rest of the new text as extra bytes."""
    shared = min(len(old), len(new))
    diff = bytes((new[i] - old[i]) & 0xFF for i in range(shared))
    extra = new[shared:]
    control = struct.pack(">IIi", shared, len(extra), 0)
    return struct.pack(">IIII", len(control), len(diff), len(extra), len(new)) + control + diff + extra


def main():
    with open(os.path.join(HERE, "payload", "settings-base.txt"), "rb") as handle:
        old = handle.read()
    with open(os.path.join(HERE, "payload", "settings.delta"), "wb") as handle:
        handle.write(delta(old, INSTALLED))


if __name__ == "__main__":
    main()
