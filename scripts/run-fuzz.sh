#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, clang, build folder build-fuzz) and runs each for a time or
# a number of runs, with a memory limit and a time limit per input.
#
#   scripts/run-fuzz.sh [--time SECONDS | --runs N] [--rss MB] [--timeout SECONDS] [--no-build]
#                       [TARGET...]
#
# TARGET is a name such as spine_file (all targets when none is given). Each target starts from
# its seeds in fuzz/corpus/TARGET and the inputs of fuzz/regressions/TARGET (found faults, all
# replayed first); new inputs go to build-fuzz/corpus/TARGET, findings to
# build-fuzz/artifacts/TARGET/ and the output to build-fuzz/logs/TARGET.log. The script fails
# when any target finds a crash, a hang or an out-of-memory.
set -euo pipefail
cd "$(dirname "$0")/.."

time_limit=10
runs=""
rss_mb=2048
input_timeout=10
build_first=yes
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) time_limit="$2"; runs=""; shift 2 ;;
    --runs) runs="$2"; time_limit=""; shift 2 ;;
    --rss) rss_mb="$2"; shift 2 ;;
    --timeout) input_timeout="$2"; shift 2 ;;
    --no-build) build_first=""; shift ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "run-fuzz: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
for t in "${targets[@]}"; do
  if [ ! -d "fuzz/corpus/$t" ]; then echo "run-fuzz: no target $t (see fuzz/corpus/)" >&2; exit 2; fi
done

build=build-fuzz
if [ -n "$build_first" ]; then
  bash scripts/install-deps.sh
  launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DFOLIA_FUZZ=ON -DFOLIA_BUILD_UI=OFF -DFOLIA_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
  build_targets=()
  for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
  cmake --build "$build" -j"$(nproc)" --target "${build_targets[@]}"
fi

# Every input is written to a file before a loader reads it: keep those files in memory.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=()
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t" artifacts="$build/artifacts/$t/" log="$build/logs/$t.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  args=(-rss_limit_mb="$rss_mb" -timeout="$input_timeout" -artifact_prefix="$artifacts"
        -print_final_stats=1)
  if [ -n "$runs" ]; then args+=(-runs="$runs"); else args+=(-max_total_time="$time_limit"); fi
  if [ -f "fuzz/dicts/$t.dict" ]; then
    args+=(-dict="fuzz/dicts/$t.dict")
  elif [ "$t" != word_sequences ]; then
    args+=(-dict=fuzz/dicts/xml.dict)
  fi
  seeds=("fuzz/corpus/$t")
  if [ -d "fuzz/regressions/$t" ]; then seeds+=("fuzz/regressions/$t"); fi
  if "$build/fuzz/fuzz_$t" "${args[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    echo "run-fuzz: $t: $(grep -m1 -o 'number_of_executed_units: [0-9]*' "$log" | cut -d' ' -f2) runs, no finding"
  else
    echo "run-fuzz: $t: FINDING (see $log and $artifacts)" >&2
    tail -n 40 "$log" >&2
    failed+=("$t")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "run-fuzz: findings in ${failed[*]}" >&2
  exit 1
fi
