#!/usr/bin/env bash
# Runs every libFuzzer target for a given time each, one after another, at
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
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(script_fuzzer exec_fuzzer chunk_fuzzer property_fuzzer date_fuzzer value_fuzzer
        capsule_fuzzer stackfile_fuzzer stackfile_roundtrip_fuzzer stacktext_fuzzer filters_fuzzer
        channel_read_fuzzer security_fuzzer blur_fuzzer drawing_fuzzer path_fuzzer registry_fuzzer
        text_decode_fuzzer format_fuzzer regex_fuzzer array_decode_fuzzer payload_fuzzer
        patch_fuzzer unpickle_fuzzer clipboard_fuzzer socket_names_fuzzer socket_read_fuzzer ca_file_fuzzer
        broker_blocks_fuzzer)
fi
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DQV_SANITIZE=ON -DQV_BUILD_FUZZERS=ON \
    -DQV_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target "${targets[@]}"

seeds_of() {
    case "$1" in
    script_fuzzer) echo tests/script/fuzz/corpus ;;
    exec_fuzzer) echo tests/script/fuzz/exec-corpus ;;
    chunk_fuzzer) echo tests/script/fuzz/chunk-corpus ;;
    value_fuzzer) echo tests/script/fuzz/value-corpus ;;
    blur_fuzzer) echo tests/graphics/fuzz/corpus ;;
    drawing_fuzzer) echo tests/graphics/fuzz/drawing-corpus ;;
    path_fuzzer) echo tests/graphics/fuzz/path-corpus ;;
    channel_read_fuzzer) echo tests/engine/fuzz/channel-corpus ;;
    property_fuzzer) echo tests/script/fuzz/property-corpus ;;
    date_fuzzer) echo tests/script/fuzz/date-corpus ;;
    filters_fuzzer) echo tests/engine/fuzz/filters-corpus ;;
    array_decode_fuzzer) echo tests/engine/fuzz/array-corpus ;;
    payload_fuzzer) echo tests/engine/fuzz/payload-corpus ;;
    patch_fuzzer) echo tests/engine/fuzz/patch-corpus ;;
    unpickle_fuzzer) echo tests/engine/fuzz/unpickle-corpus ;;
    clipboard_fuzzer) echo tests/engine/fuzz/clipboard-corpus ;;
    stacktext_fuzzer) echo tests/engine/fuzz/stacktext-corpus ;;
    security_fuzzer) echo tests/engine/fuzz/security-corpus ;;
    socket_names_fuzzer) echo tests/engine/fuzz/socket-names-corpus ;;
    socket_read_fuzzer) echo tests/engine/fuzz/socket-read-corpus ;;
    ca_file_fuzzer) echo tests/engine/fuzz/ca-file-corpus ;;
    registry_fuzzer) echo tests/standin/fuzz/registry-corpus ;;
    broker_blocks_fuzzer) echo tests/standin/fuzz/broker-corpus ;;
    text_decode_fuzzer) echo tests/engine/fuzz/text-decode-corpus ;;
    format_fuzzer) echo tests/engine/fuzz/format-corpus ;;
    regex_fuzzer) echo tests/engine/fuzz/regex-corpus ;;
    *) echo tests/engine/fuzz/corpus ;;
    esac
}
# The execution target's scripts print and report errors: that output is
# dropped, while libFuzzer's and the sanitizers' reports still show.
options_of() {
    case "$1" in
    exec_fuzzer | chunk_fuzzer) echo -close_fd_mask=3 ;;
    esac
}
max_len_of() {
    case "$1" in
    script_fuzzer | exec_fuzzer | chunk_fuzzer | blur_fuzzer | drawing_fuzzer | path_fuzzer) echo 4096 ;;
    filters_fuzzer | registry_fuzzer | array_decode_fuzzer | socket_read_fuzzer | broker_blocks_fuzzer) echo 4096 ;;
    text_decode_fuzzer | format_fuzzer | regex_fuzzer) echo 4096 ;;
    channel_read_fuzzer | property_fuzzer | value_fuzzer | socket_names_fuzzer) echo 1024 ;;
    date_fuzzer) echo 256 ;;
    security_fuzzer | stacktext_fuzzer | payload_fuzzer | patch_fuzzer | unpickle_fuzzer | clipboard_fuzzer | ca_file_fuzzer) echo 8192 ;;
    *) echo 65536 ;;
    esac
}

failed=()
for target in "${targets[@]}"; do
    corpus="build-fuzz/corpus-$target"
    artifacts="build-fuzz/artifacts-$target"
    mkdir -p "$corpus" "$artifacts"
    cp "$(seeds_of "$target")"/* "$corpus/"
    echo "== $target for $seconds s"
    if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 "build-fuzz/bin/$target" \
        -max_total_time="$seconds" -max_len="$(max_len_of "$target")" $(options_of "$target") \
        -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus" </dev/null; then
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "== faults found by: ${failed[*]} (inputs in build-fuzz/artifacts-*)"
    exit 1
fi
echo "== no faults found"
