"""Damaged capsules for the script cases' prepare.py scripts."""

import os
import subprocess
import sys
import zlib


def section_types(inflated):
    """The types of the whole sections at the start, and whether they fill it."""
    types, position = [], 0
    while position + 4 <= len(inflated):
        word = int.from_bytes(inflated[position:position + 4], "big")
        end = position + 4 + (((word & 0xFFFFFF) + 3) & ~3)
        if end > len(inflated):
            break
        types.append((word >> 24) & 0x7F)
        position = end
    return types, position == len(inflated)


def truncate_side_file_after_main_stack(program, engine, pack_tool, case):
    """Repacks the program with its capsule in a side file and cuts the side
    file where what still inflates ends right after the main stack's section:
    the start-up script and the digest are lost, and no section is cut in two,
    so only the unfinished deflate stream tells."""
    subprocess.run([sys.executable, pack_tool, "--engine", engine, "--main", os.path.join(case, "main.kes"),
                    "--startup", os.path.join(case, "startup.txt"), "--output", program, "--side-file"],
                   check=True)
    with open(program + ".dat", "rb") as handle:
        data = handle.read()
    for cut in range(len(data) - 1, 0, -1):
        types, whole = section_types(zlib.decompressobj(-15).decompress(data[:cut]))
        if whole and types == [1, 4]:
            break
    else:
        sys.exit("no cut ends after the main stack")
    with open(program + ".dat", "wb") as handle:
        handle.write(data[:cut])
