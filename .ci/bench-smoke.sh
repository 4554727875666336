#!/usr/bin/env bash
# Checks that the benchmarks run: every benchmark once with a tiny minimum time and the small
# editing sizes, the tool's input benchmark on small inputs, and the bytes-per-key measurement at
# 10^5 keys. The figures mean nothing here. Only the bench preset builds the benchmarks (its
# packages: scripts/setup.sh bench).
# Usage: .ci/bench-smoke.sh [preset]   (default: bench)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
preset=${1:-bench}
build=$root/build/$preset
cmake --preset "$preset" >/dev/null || { echo "FAIL bench-smoke: configuring the $preset preset"; exit 1; }
"$root/scripts/setup.sh" bench || { echo "FAIL bench-smoke: the bench's packages are missing"; exit 1; }
cmake --build --preset "$preset" -j "$(nproc)" --target envelope_bench bench_memory bench_fit envhost_bench >/dev/null ||
  { echo "FAIL bench-smoke: building the benchmarks of the $preset preset (ENVELOPE_BUILD_BENCH, libbenchmark-dev, libopenscenegraph-dev)"; exit 1; }

started=$(date +%s)
log=$(mktemp)
if ! "$build/bin/envelope_bench" --envelope_smoke --benchmark_min_time=0.001 --benchmark_color=false >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "FAIL bench-smoke: envelope_bench"
  exit 1
fi
if grep -q 'ERROR OCCURRED' "$log" || ! grep -q '^Goals' "$log"; then
  grep -B2 -A2 'ERROR OCCURRED' "$log"
  echo "FAIL bench-smoke: a benchmark reported an error, or the goals table is missing"
  exit 1
fi
echo "ok   envelope_bench: every benchmark ran, goals table printed"
if ! "$build/bin/envhost_bench" --tool_keys=2000 --benchmark_min_time=0.001 --benchmark_color=false >"$log" 2>&1 ||
   grep -q 'ERROR OCCURRED' "$log" || ! grep -Eq 'ShowProject +LoadAndWrite' "$log"; then
  tail -n 40 "$log"
  echo "FAIL bench-smoke: envhost_bench"
  exit 1
fi
echo "ok   envhost_bench: ran on small inputs"
if ! "$build/bin/bench_memory" 100000; then
  echo "FAIL bench-smoke: bench_memory"
  exit 1
fi
if ! "$build/bin/bench_fit" --smoke >"$log" 2>&1 || ! grep -q '^Goal: at most 1.2' "$log"; then
  tail -n 20 "$log"
  echo "FAIL bench-smoke: bench_fit"
  exit 1
fi
echo "ok   bench_fit: the fitter's goals table printed"
rm -f "$log"
echo "bench-smoke: done in $(( $(date +%s) - started )) s"
