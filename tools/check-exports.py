#!/usr/bin/env python3
"""Checks that a shared library exports every name in a list.

Usage: check-exports.py LIBRARY NAMES_FILE

The names file holds one exported function or datum per line ("#" starts a
comment). C++ names are compared by their unqualified name without the
argument list, so a declared C++ function counts once it is exported at all.
"""
import subprocess
import sys


def exported_names(library):
    output = subprocess.run(["nm", "-D", "-C", "--defined-only", library],
                            check=True, capture_output=True, text=True).stdout
    names = set()
    for line in output.splitlines():
        parts = line.split(None, 2)
        if len(parts) < 3:
            continue
        symbol = parts[2]
        names.add(symbol.split("(", 1)[0])
    return names


def main():
    library, names_file = sys.argv[1], sys.argv[2]
    exported = exported_names(library)
    wanted = []
    with open(names_file, encoding="utf-8") as handle:
        for line in handle:
            name = line.split("#", 1)[0].strip()
            if name:
                wanted.append(name)
    missing = [name for name in wanted if name not in exported]
    for name in missing:
        print(f"not exported: {name}")
    print(f"{len(wanted) - len(missing)} of {len(wanted)} names exported by {library}")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
