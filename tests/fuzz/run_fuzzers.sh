#!/usr/bin/env bash
# Runs every libFuzzer target for the given number of seconds, starting from
# its seed corpus. Usage: run_fuzzers.sh <fuzz build dir> <seconds> [fuzzer...]
set -euo pipefail
build="$(cd "$1" && pwd)"
seconds="$2"
shift 2
here="$(cd "$(dirname "$0")" && pwd)"
fuzzers=("$@")
if [ ${#fuzzers[@]} -eq 0 ]; then
    for seeds in "$here"/corpus/*/; do fuzzers+=("$(basename "$seeds")"); done
fi

for fuzzer in "${fuzzers[@]}"; do
    binary="$build/tests/fuzz/fuzz_$fuzzer"
    [ -x "$binary" ] || { echo "no fuzzer $binary" >&2; exit 1; }
    work="$(mktemp -d)"
    mkdir "$work/corpus"
    trap 'rm -rf "$work"' EXIT
    dict=()
    [ -f "$here/$fuzzer.dict" ] && dict=(-dict="$here/$fuzzer.dict")
    echo "-- fuzz_$fuzzer for ${seconds}s"
    status=0
    (cd "$work" && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
        LSAN_OPTIONS="suppressions=$here/../lsan.supp" \
        "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -max_len=65536 \
        -print_final_stats=1 "${dict[@]}" "$work/corpus" "$here/corpus/$fuzzer" \
        >"$work/log" 2>&1) || status=$?
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|Done )' "$work/log" || true
    [ "$status" -eq 0 ] || tail -n 60 "$work/log"
    rm -rf "$work"
    trap - EXIT
    [ "$status" -eq 0 ] || { echo "fuzz_$fuzzer failed" >&2; exit 1; }
done
