#!/usr/bin/env bash
# Builds the benchmark programs in a release build and runs each one; every program prints its
# figures and the ratio against its anchor (the bare library or tool doing the same work).
#
#   bash scripts/run-benches.sh [NAME ...]     e.g. run-benches.sh db_bench spine_bench
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >/dev/null
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ $# -gt 0 ]; then
  names=("$@")
else
  names=(spine_bench moves_bench tree_bench db_bench pg_bench search_bench search_query_bench
         search_rank_bench scale_bench usersig_bench edition_bench bench_ui bench_search_window
         serve_bench)
fi
for name in "${names[@]}"; do
  program=build-bench/bench/$name
  [ -x "$program" ] || { echo "no such benchmark: $name" >&2; exit 2; }
  echo "== $name"
  TMPDIR=$work "$program"
  echo
done
