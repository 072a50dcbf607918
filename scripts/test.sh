#!/usr/bin/env bash
# Builds everything and runs every test, each where it tells most:
# - the plain build runs the whole suite: unit tests, the fuzz corpora
#   replayed, the real program under a virtual display, the package;
# - the sanitizer build (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
#   runs the unit tests and corpora again, then each fuzzer from the same
#   build for a while.
# Usage: scripts/test.sh [fuzz seconds per fuzzer, default 15]
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz_seconds="${1:-15}"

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
bash tests/fuzz/run_fuzzers.sh build/asan "$fuzz_seconds"

echo "== All tests passed"
