#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz-target table (qv_fuzzer's rows in
# build-fuzz/fuzz-targets.txt) for a given time each, one after another, at
# libFuzzer's default memory limits: the script tokenizer and parsers, the
# sandboxed script execution, chunk marking, the property and date parsers,
# value evaluation, the project capsule reader, the stack-file reader and
# its load-save-load equality, stack text and the bitmap effects' stored
# form, the filters, channel reads, decryption and key loading, the blur,
# compiled drawings, path operations, the registry's store, the text
# library's textDecode, format and regular expressions, arrayDecode, the
# payload archive, the binary delta, the unpickler, outside clipboard
# contents, socket names, socket reads, certificate-authority files and the
# elevated broker's pipe blocks.
# Builds the clang fuzz tree first when it is missing or stale.
#
#   tools/fuzz-all.sh [SECONDS] [TARGET...]
#
# SECONDS defaults to 300. Each target works on a copy of its seed corpus in
# build-fuzz/corpus-TARGET (kept between runs, so that a later run goes on
# from what an earlier one found); what crashes lands in
# build-fuzz/artifacts-TARGET. Exits non-zero when any target found a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan-suppressions.txt"

seconds=${1:-300}
shift || true
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DQV_SANITIZE=ON -DQV_BUILD_FUZZERS=ON \
    -DQV_BUILD_BENCHMARKS=OFF >/dev/null
# The fuzz-target table that qv_fuzzer writes: name, seeds, max_len, CI's
# seconds (not used here) and further flags, one target a row.
table=build-fuzz/fuzz-targets.txt
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    mapfile -t targets < <(grep -v '^#' "$table" | cut -d' ' -f1)
fi
cmake --build build-fuzz -j "$jobs" --target "${targets[@]}"

failed=()
for target in "${targets[@]}"; do
    row=$(grep -m1 "^$target " "$table") || { echo "== no fuzz target $target"; exit 1; }
    read -r _ seeds max_len _ flags <<<"$row"
    corpus="build-fuzz/corpus-$target"
    artifacts="build-fuzz/artifacts-$target"
    mkdir -p "$corpus" "$artifacts"
    cp "$seeds"/* "$corpus/"
    echo "== $target for $seconds s"
    # shellcheck disable=SC2086 # the flags are separate words
    if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 "build-fuzz/bin/$target" \
        -max_total_time="$seconds" -max_len="$max_len" $flags -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus" </dev/null; then
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "== faults found by: ${failed[*]} (inputs in build-fuzz/artifacts-*)"
    exit 1
fi
echo "== no faults found"
