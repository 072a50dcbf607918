#!/usr/bin/env bash
# Builds everything and runs every test: the suite, the suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzzer for a
# minute. Usage: scripts/test.sh [fuzz seconds, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz_seconds="${1:-60}"

bash scripts/ensure-packages.sh

echo "== Build and test"
cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev

echo "== Sanitizer build and test"
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan

echo "== Fuzzers (${fuzz_seconds} s each)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_targets
bash tests/fuzz/run_fuzzers.sh build/fuzz "$fuzz_seconds"

echo "== All tests passed"
