#!/usr/bin/env python3
# Checks that the engine names each error number and each property id once:
# the error-number header gives every number of the parse-error list and of
# the execution-error list one name, the property-id header gives every id one
# name, and no source file keeps a constant of its own for either. Run from
# anywhere; it exits with status 1 and a line for each fault it finds.

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
ERROR_HEADER = ROOT / "engine/core/QVErrorNumbers.h"
PROPERTY_HEADER = ROOT / "engine/core/QVPropertyIds.h"
SOURCE_FOLDERS = ["foundation", "graphics", "standin", "engine", "platform", "tests", "bench"]

# A local error number or property id: a constant or enumerator of the
# shorthand forms that the headers replaced.
LOCAL_ERROR = re.compile(
    r"\b(kQVError[A-Z]\w*|kQV(?:Parse|Exec)Error[A-Z]\w*|kError[A-Z]\w*|k(?:Exec|Parse)[A-Z]\w*)\s*=\s*\d+")
LOCAL_PROPERTY = re.compile(r"\b(kProperty[A-Z]\w*|kProp[A-Z]\w*)\s*=\s*\d+")
# A row of the global property table that gives its id as a bare number.
BARE_ROW_ID = re.compile(r"\b(Bound|Pending|Row)\(\s*\d+\s*,")


def enumerators(path, pattern):
    text = path.read_text()
    return [(m.group(1), int(m.group(2)), text.count("\n", 0, m.start()) + 1)
            for m in re.finditer(pattern, text)]


def check_unique(path, entries, family_of, faults):
    names = {}
    numbers = {}
    for name, number, line in entries:
        if name in names:
            faults.append(f"{path}:{line}: {name} is named twice")
        names[name] = number
        key = (family_of(name), number)
        if key in numbers:
            faults.append(f"{path}:{line}: {name} has the number of {numbers[key]}")
        else:
            numbers[key] = name


def error_family(name):
    return "parse" if name.startswith("kQVParseError") else "exec"


def main():
    faults = []
    errors = enumerators(ERROR_HEADER, r"\b(kQV(?:Parse|Exec|Script)Error\w*)\s*=\s*(\d+)")
    check_unique(ERROR_HEADER.relative_to(ROOT), errors, error_family, faults)
    properties = enumerators(PROPERTY_HEADER, r"\b(kQVProperty[A-Z]\w*)\s*=\s*(\d+)")
    check_unique(PROPERTY_HEADER.relative_to(ROOT), properties, lambda name: "id", faults)

    for folder in SOURCE_FOLDERS:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h") or path in (ERROR_HEADER, PROPERTY_HEADER):
                continue
            text = path.read_text(errors="replace")
            for number, line in enumerate(text.split("\n"), 1):
                where = f"{path.relative_to(ROOT)}:{number}"
                for m in LOCAL_ERROR.finditer(line):
                    faults.append(f"{where}: {m.group(1)} is an error number of its own")
                for m in LOCAL_PROPERTY.finditer(line):
                    faults.append(f"{where}: {m.group(1)} is a property id of its own")
                if path.name == "QVGlobalProperties.cpp" and BARE_ROW_ID.search(line):
                    faults.append(f"{where}: a row gives its property id as a number")

    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
