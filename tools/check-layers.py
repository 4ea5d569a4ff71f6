#!/usr/bin/env python3
"""Checks that the engine's libraries form one-way layers.

Each source folder belongs to a layer; a file may include headers of its own
folder and of lower layers only (two folders of one layer may not include
each other). Two rules close the graph further: the foundation's internal
headers (foundation/src) are the foundation's own, and the stand-ins'
platform headers (the Windows API, the text and raster kits) are included
only by the layers that wrap the system, never by the engine, which reaches
the system through the interfaces of its core. With --lib NAME=PATH for each
built static library, it also checks the link graph: every symbol a library
needs from another library must be defined in a lower layer. Prints each
offence and exits 1 when there is one.

    tools/check-layers.py                      # the include graph
    tools/check-layers.py --root DIR           # the include graph of another tree
    tools/check-layers.py --lib engine_core=build/lib/libengine_core.a ...
"""

import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The layers from the bottom, each with its folders and its libraries. This
# table is the one docs/architecture.md draws.
LAYERS = [
    ("stand-ins", ["standin"], ["standin_win32", "standin_skia", "standin_directwrite",
                                "standin_directshow", "standin_activescript",
                                "standin_duktape", "standin_activescript_registration",
                                "standin_cef_values"]),
    ("foundation", ["foundation"], ["foundation"]),
    ("extension VM", ["extension/vm"], ["extension_vm"]),
    ("extension library", ["extension/modules"], ["extension_modules"]),
    ("graphics layer", ["graphics"], ["graphics"]),
    ("engine core", ["engine/core"], ["engine_core"]),
    ("engine drawing", ["engine/draw"], ["engine_draw"]),
    ("image library", ["engine/imaging"], ["engine_imaging"]),
    ("script engine", ["engine/script"], ["engine_script"]),
    ("object tree", ["engine/objects"], ["engine_objects"]),
    ("fields and images", ["engine/text", "engine/image"], ["engine_text", "engine_image"]),
    ("controls", ["engine/controls"], ["engine_controls"]),
    ("extension canvas", ["extension/canvas"], ["extension_canvas", "extension_canvas_module"]),
    ("built-in library", ["engine/exec"], ["engine_exec"]),
    ("extensions", ["extension/engine", "extension/externals"],
     ["extension_engine", "extension_engine_module", "extension_externals"]),
    ("widgets", ["extension/widget"], ["extension_widget", "extension_widget_module"]),
    ("runtime", ["engine/runtime"], ["engine_runtime"]),
    ("browser", ["browser"], ["browser"]),
    ("platform", ["platform/windows"], ["platform_windows"]),
    ("executable", ["engine/main"], []),
]

# The foundation's internal headers, which no file outside it includes.
FOUNDATION_INTERNAL = "foundation/src"
# The stand-ins' platform headers, and the folders that may include them: the
# stand-ins themselves, the foundation's system layer, the graphics layer
# over the raster kit and the platform text, and the platform layer.
PLATFORM_HEADERS = ["standin/win32/include", "standin/directwrite/include",
                    "standin/activescript/include",
                    "standin/skia/include", "standin/cef/include"]
PLATFORM_USERS = ["standin", "foundation", "graphics", "browser", "platform/windows"]

SOURCE_SUFFIXES = (".h", ".c", ".cpp")
# A quoted include, or an angled one (which only the platform rule reads).
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def folder_ranks():
    ranks = {}
    for rank, (_, folders, _) in enumerate(LAYERS):
        for folder in folders:
            ranks[folder] = rank
    return ranks


def folder_of(path, ranks):
    """The layer folder a repository-relative path lies in, or None."""
    best = None
    for folder in ranks:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def source_files(root, ranks):
    for folder in ranks:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), root)


def within(path, folders):
    return any(path == folder or path.startswith(folder + "/") for folder in folders)


def include_offence(path, source, name, header, ranks):
    """What is wrong with the file including the header it resolves to, or None."""
    if within(header, PLATFORM_HEADERS) and not within(path, PLATFORM_USERS):
        return (f"includes {name}, a platform header of {os.path.dirname(header)}, which "
                f"only {', '.join(PLATFORM_USERS)} include")
    if within(header, [FOUNDATION_INTERNAL]) and not within(path, ["foundation"]):
        return f"includes {name}, an internal header of {FOUNDATION_INTERNAL}"
    target = folder_of(header, ranks)
    if target == source or ranks[target] < ranks[source]:
        return None
    return (f"includes {name} of {target} ({LAYERS[ranks[target]][0]}), not below "
            f"{source} ({LAYERS[ranks[source]][0]})")


def check_includes(root=ROOT):
    ranks = folder_ranks()
    files = list(source_files(root, ranks))
    headers = {}
    for path in files:
        headers.setdefault(os.path.basename(path), []).append(path)
    offences = []
    for path in files:
        source = folder_of(path, ranks)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(1) or match.group(2)
                found = headers.get(os.path.basename(name))
                if not found:
                    continue  # a system or generated header
                if match.group(2) and not within(found[0], PLATFORM_HEADERS):
                    continue  # a system header that shares a name with one of ours
                offence = include_offence(path, source, name, found[0], ranks)
                if offence:
                    offences.append(f"{path}:{number}: {offence}")
    return offences


def library_ranks():
    ranks = {}
    for rank, (_, _, libraries) in enumerate(LAYERS):
        for library in libraries:
            ranks[library] = rank
    return ranks


def symbols(path, defined):
    options = ["--defined-only", "-g"] if defined else ["-u"]
    output = subprocess.run(["nm", "-C", *options, path], check=True, capture_output=True,
                            text=True).stdout
    for line in output.splitlines():
        fields = line.split(None, 2)
        if defined:
            # value, type, name; weak and common symbols bind anywhere.
            if len(fields) == 3 and fields[1] in "TDBR":
                yield fields[2]
        elif len(fields) >= 2 and fields[0] == "U":
            yield line.split("U", 1)[1].strip()


def check_links(libraries):
    ranks = library_ranks()
    definitions = {}
    for name, path in libraries.items():
        for symbol in symbols(path, True):
            definitions.setdefault(symbol, name)
    offences = []
    for name, path in libraries.items():
        for symbol in sorted(set(symbols(path, False))):
            owner = definitions.get(symbol)
            if owner is None or owner == name or ranks[owner] < ranks[name]:
                continue
            offences.append(f"{name} needs {symbol} from {owner}, which is not below it")
    return offences


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lib", action="append", default=[], metavar="NAME=PATH",
                        help="a built static library whose links are checked")
    parser.add_argument("--root", default=ROOT,
                        help="the tree whose includes are checked (this one by default)")
    arguments = parser.parse_args()
    if arguments.lib:
        libraries = dict(entry.split("=", 1) for entry in arguments.lib)
        unknown = [name for name in libraries if name not in library_ranks()]
        if unknown:
            print("not in any layer: " + ", ".join(unknown))
            return 1
        offences = check_links(libraries)
    else:
        offences = check_includes(arguments.root)
    for offence in offences:
        print(offence)
    if offences:
        print(f"{len(offences)} offence(s) against the layers")
        return 1
    print("the layers hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
