"""Repacks the program with its capsule in a side file, then changes one
byte of the main stack's script in the inflated capsule (before its digest)
and deflates it again: the digest no longer matches."""

import os
import subprocess
import sys
import zlib

program, engine, pack_tool, case = sys.argv[1:5]
subprocess.run([sys.executable, pack_tool, "--engine", engine, "--main", os.path.join(case, "main.kes"),
                "--startup", os.path.join(case, "startup.txt"), "--output", program, "--side-file"],
               check=True)
with open(program + ".dat", "rb") as handle:
    inflated = zlib.decompress(handle.read(), -15)
at = inflated.index(b"untampered")
tampered = inflated[:at] + b"U" + inflated[at + 1:]
compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
with open(program + ".dat", "wb") as handle:
    handle.write(compressor.compress(tampered) + compressor.flush())
