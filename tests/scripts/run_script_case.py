#!/usr/bin/env python3
"""Runs one script case: packs its stack into a copy of the engine, runs it
without a user interface (or, for a case marked "with-window", with the
headless windows) and compares what it wrote with what the case
expects.

A case is a folder holding
    main.kes              the main stack (a script-only stack file)
    startup.txt           the start-up script (optional)
    expected.txt          the expected standard output
    expected-stderr.txt   the expected standard error (optional; else empty)
    exit-code.txt         the expected exit code (optional; else 0)
    *.kes                 (optional) other stacks, packed as auxiliary stacks
                          (dialog stacks, for example) in name order
    replies.txt           (optional) the headless dialog replies of the run
                          (QV_HEADLESS_REPLIES), one a line
    payload/              (optional) an installer payload folder, packed into
                          the program's ".payload" section
    pack-arguments.txt    (optional) more arguments for pack-project.py, one
                          a line (for example "--uninstaller" and a name)
    files/                (optional) files copied into the folder the program
                          runs in (its current folder); each NAME.kasm there
                          is assembled into the module image NAME.kmod
    prepare.py            (optional) run after packing and copying, in the run's
                          folder, as "prepare.py <program> <engine> <pack tool>
                          <case>": writes fixtures too big to check in, or
                          repacks or damages the program
    with-window           (optional, empty) the case needs stack windows: it runs
                          without "-u", so that opened stacks get their
                          headless windows (a run with "-u" makes none)
    input.txt             (optional) timed input for a case marked with-window: the
                          lines of QV_WIN32_INPUT (the Windows stand-in's test
                          control), which reach the stack windows as the user's
                          mouse, keys and frame drags would ("shot NAME" compares
                          the settled desktop with the case's NAME.png)
    x11-input.txt         (optional) for a case marked with-window: the case runs
                          on an X display of its own (through --display-driver,
                          tests/standin/X11Drive.cpp) with the X11 window backend,
                          and these lines are the user's input through the
                          display (and "shot NAME" compares the screen with the
                          case's NAME.png)
    left.txt              (optional) what the run leaves in its folder: each file
                          or folder it made there (beside the program, its own
                          files and the registry file), a line each in name
                          order, a folder as "PATH/", a file as "PATH SIZE MD5"
    positions-vary        (optional, empty) the error positions in the standard
                          error depend on the build (how deep a nest gets before
                          the stack guard stops it): "line N, column M" reads
                          "line L, column C" in both the expected and the actual
                          text

In the standard error the packed program's own path reads "<program>", so
that the expected text does not depend on the build tree. On a mismatch the
driver prints a unified diff of each stream that differs and exits 1.

    run_script_case.py --engine build/bin/kestrovian --case tests/scripts/operators \\
        --work build/tests/scripts/cases
"""

import argparse
import difflib
import hashlib
import os
import re
import resource
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_PACK_TOOL = os.path.join(HERE, "..", "..", "tools", "pack-project.py")
ASSEMBLER = os.path.join(HERE, "..", "..", "tools", "assemble-module.py")

MAIN_STACK = "main.kes"
STARTUP_SCRIPT = "startup.txt"
EXPECTED_OUTPUT = "expected.txt"
EXPECTED_ERROR = "expected-stderr.txt"
POSITIONS_VARY = "positions-vary"
WITH_WINDOW = "with-window"
STANDARD_INPUT = "stdin.txt"
PAYLOAD = "payload"
FILES = "files"
REGISTRY_FILE = "registry"
DRIVE_ROOT = "drive-c"
REPLIES = "replies.txt"
TIMED_INPUT = "input.txt"
DISPLAY_INPUT = "x11-input.txt"
DISPLAY_REPORT = "x11-report.txt"
PACK_ARGUMENTS = "pack-arguments.txt"
PREPARE = "prepare.py"
ANY_POSITION = re.compile(r"line \d+, column \d+")
POSITION_PLACEHOLDER = "line L, column C"
EXPECTED_EXIT_CODE = "exit-code.txt"
LEFT_BEHIND = "left.txt"
PROGRAM_PLACEHOLDER = "<program>"


def read_text(path, default=None):
    if not os.path.exists(path):
        return default
    with open(path, encoding="utf-8", newline="") as handle:
        return handle.read()


def decode(data):
    return data.decode("utf-8", errors="backslashreplace")


def diff(label, expected, actual):
    """The unified diff of two texts, or an empty text when they match."""
    if expected == actual:
        return ""
    lines = difflib.unified_diff(expected.splitlines(keepends=True),
                                 actual.splitlines(keepends=True),
                                 "expected " + label, "actual " + label)
    # A missing final newline would otherwise run into the next line.
    return "".join(line if line.endswith("\n") else line + "\n\\ no newline\n"
                   for line in lines)


def folder_entries(folder):
    """Each path below the folder, relative to it, folders ending in "/"."""
    entries = set()
    for root, folders, files in os.walk(folder):
        relative = os.path.relpath(root, folder)
        for name in folders:
            entries.add(os.path.normpath(os.path.join(relative, name)) + "/")
        for name in files:
            entries.add(os.path.normpath(os.path.join(relative, name)))
    return entries


def left_behind(folder, before):
    """The paths the run made in its folder, with each file's size and MD5."""
    lines = []
    for entry in sorted(folder_entries(folder) - before - {REGISTRY_FILE, DISPLAY_REPORT}):
        if entry.endswith("/"):
            lines.append(entry)
            continue
        with open(os.path.join(folder, entry), "rb") as made:
            data = made.read()
        lines.append("%s %d %s" % (entry, len(data), hashlib.md5(data).hexdigest()))
    return "".join(line + "\n" for line in lines)


def pack(arguments, case, program):
    command = [sys.executable, arguments.pack_tool, "--engine", arguments.engine,
               "--main", os.path.join(case, MAIN_STACK), "--output", program]
    startup = os.path.join(case, STARTUP_SCRIPT)
    if os.path.exists(startup):
        command += ["--startup", startup]
    for name in sorted(os.listdir(case)):
        if name.endswith(".kes") and name != MAIN_STACK:
            command += ["--aux", os.path.join(case, name)]
    payload = os.path.join(case, PAYLOAD)
    if os.path.isdir(payload):
        command += ["--payload", payload]
    command += (read_text(os.path.join(case, PACK_ARGUMENTS)) or "").splitlines()
    result = subprocess.run(command, capture_output=True)
    if result.returncode != 0:
        sys.exit("run-script-case: packing failed\n" + decode(result.stdout + result.stderr))


def main():
    parser = argparse.ArgumentParser(description="Run one script case and compare its output.")
    parser.add_argument("--engine", required=True, help="the engine executable")
    parser.add_argument("--case", required=True, help="the case folder")
    parser.add_argument("--work", required=True, help="a scratch folder for the packed program")
    parser.add_argument("--pack-tool", default=DEFAULT_PACK_TOOL, help="pack-project.py")
    parser.add_argument("--timeout", type=float, default=60, help="seconds before the run fails")
    parser.add_argument("--display-driver", default=None,
                        help="x11_drive, for the cases that run on an X display")
    parser.add_argument("--discard-program", action="store_true",
                        help="delete the packed program even when the case fails (for the "
                             "driver's own checks, which are meant to fail)")
    parser.add_argument("--address-space", type=int, default=0,
                        help="megabytes of address space the run may have (0: no limit)")
    arguments = parser.parse_args()

    case = os.path.abspath(arguments.case)
    name = os.path.basename(os.path.normpath(case))
    expected_output = read_text(os.path.join(case, EXPECTED_OUTPUT))
    if expected_output is None:
        sys.exit("run-script-case: %s has no %s" % (name, EXPECTED_OUTPUT))
    expected_error = read_text(os.path.join(case, EXPECTED_ERROR), "")
    expected_exit_code = int(read_text(os.path.join(case, EXPECTED_EXIT_CODE), "0").strip())

    # A fresh scratch folder each run; a failed case's stays behind, packed
    # program and all, for running by hand.
    folder = os.path.join(os.path.abspath(arguments.work), name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    program = os.path.join(folder, name)
    # The packer puts the security library beside the packed program.
    pack(arguments, case, program)

    files = os.path.join(case, FILES)
    if os.path.isdir(files):
        shutil.copytree(files, folder, dirs_exist_ok=True)
        for entry in sorted(os.listdir(files)):
            if not entry.endswith(".kasm"):
                continue
            source = os.path.join(folder, entry)
            result = subprocess.run([sys.executable, ASSEMBLER, source, "-o",
                                     source[: -len(".kasm")] + ".kmod"], capture_output=True)
            if result.returncode != 0:
                sys.exit("run-script-case: assembling %s failed\n" % entry
                         + decode(result.stdout + result.stderr))
    prepare = os.path.join(case, PREPARE)
    if os.path.exists(prepare):
        result = subprocess.run([sys.executable, prepare, program, os.path.abspath(arguments.engine),
                                 os.path.abspath(arguments.pack_tool), case],
                                cwd=folder, capture_output=True)
        if result.returncode != 0:
            sys.exit("run-script-case: %s failed\n" % PREPARE + decode(result.stdout + result.stderr))

    # Dates and times read the same wherever the tests run, and the registry
    # is a fresh file of the run's own.
    # Drive C: is a folder of the run's own too.
    drive_root = os.path.join(folder, DRIVE_ROOT)
    os.makedirs(drive_root, exist_ok=True)
    # Sound plays to a sink that discards it, in real time: there need be
    # no sound device.
    environment = dict(os.environ, TZ="UTC", QV_WIN32_AUDIO_SINK="null",
                       QV_WIN32_REGISTRY=os.path.join(folder, REGISTRY_FILE),
                       QV_WIN32_DRIVE_ROOTS="C=" + drive_root)
    environment.pop("QV_HEADLESS_REPLIES", None)
    replies = os.path.join(case, REPLIES)
    if os.path.exists(replies):
        environment["QV_HEADLESS_REPLIES"] = replies
    environment.pop("QV_WIN32_INPUT", None)
    timed_input = os.path.join(case, TIMED_INPUT)
    if os.path.exists(timed_input):
        environment["QV_WIN32_INPUT"] = os.path.abspath(timed_input)
    timed_out = False
    on_display = False
    if os.path.exists(os.path.join(folder, DISPLAY_REPORT)):
        os.remove(os.path.join(folder, DISPLAY_REPORT))
    limit = arguments.address_space * 1024 * 1024
    before = folder_entries(folder)

    def limit_address_space():
        if limit:
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    try:
        # A case's standard input is its stdin.txt, or nothing.
        standard_input = None
        stdin_path = os.path.join(case, STANDARD_INPUT)
        if os.path.exists(stdin_path):
            with open(stdin_path, "rb") as stdin_file:
                standard_input = stdin_file.read()
        # Without "-u" the engine makes the stacks' windows; with it none.
        with_window = os.path.exists(os.path.join(case, WITH_WINDOW))
        command = [program] if with_window else [program, "-u"]
        display_input = os.path.join(case, DISPLAY_INPUT)
        on_display = with_window and os.path.exists(display_input)
        if on_display:
            if arguments.display_driver is None:
                sys.exit("run-script-case: the case runs on a display: give --display-driver")
            command = [os.path.abspath(arguments.display_driver), "--input",
                       os.path.abspath(display_input), "--golden-dir", os.path.abspath(case),
                       "--report", os.path.join(folder, DISPLAY_REPORT), "--"] + command
        result = subprocess.run(command, cwd=folder, env=environment, input=standard_input,
                                stdin=None if standard_input is not None else subprocess.DEVNULL,
                                capture_output=True,
                                timeout=arguments.timeout, preexec_fn=limit_address_space)
        output, error, exit_code = result.stdout, result.stderr, result.returncode
    except subprocess.TimeoutExpired as expired:
        timed_out = True
        output, error, exit_code = expired.stdout or b"", expired.stderr or b"", None

    output = decode(output)
    error = decode(error).replace(os.path.realpath(program), PROGRAM_PLACEHOLDER)
    if os.path.exists(os.path.join(case, POSITIONS_VARY)):
        expected_error = ANY_POSITION.sub(POSITION_PLACEHOLDER, expected_error)
        error = ANY_POSITION.sub(POSITION_PLACEHOLDER, error)
    report = diff("output", expected_output, output) + diff("error output", expected_error, error)
    expected_left = read_text(os.path.join(case, LEFT_BEHIND))
    if expected_left is not None and not timed_out:
        report += diff("what the run left", expected_left, left_behind(folder, before))
    if not timed_out and on_display and os.path.exists(os.path.join(folder, DISPLAY_REPORT)):
        with open(os.path.join(folder, DISPLAY_REPORT), encoding="utf-8") as display_report:
            report += display_report.read()
    if timed_out:
        # The engine ends a run that has nothing left to do, so a run that
        # times out still has something to wait for: a timer that sends
        # itself again, an open socket or process.
        report += ("the run did not end within %g seconds (what does it still wait for?)\n"
                   % arguments.timeout)
    elif exit_code != expected_exit_code:
        report += "exit code %d, expected %d\n" % (exit_code, expected_exit_code)
    if report:
        if arguments.discard_program:
            os.remove(program)
        sys.stdout.write("%s failed (packed program: %s)\n%s" % (name, program, report))
        sys.exit(1)
    # A passing case's packed program is a whole copy of the engine: over a
    # hundred cases in two trees would fill a small disk.
    os.remove(program)


if __name__ == "__main__":
    main()
