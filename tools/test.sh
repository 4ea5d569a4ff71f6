#!/usr/bin/env bash
# Builds the engine and runs every test: the command the README gives and CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure --timeout 600 -j "$(nproc)"
