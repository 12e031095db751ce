#!/usr/bin/env bash
# Builds the core and its unit tests with the address and undefined-behaviour sanitizers
# and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFOLIA_SANITIZE=ON -DFOLIA_WERROR=ON \
  -DFOLIA_BUILD_UI=OFF -DFOLIA_BUILD_BENCH=OFF
cmake --build build-asan -j"$(nproc)"
# Xapian's own Database::check frees one of its objects with a size other than the one it was made
# with, inside the library (not built with the sanitizers); that one check is left out.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:new_delete_type_mismatch=0
export UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
