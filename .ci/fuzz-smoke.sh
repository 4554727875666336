#!/usr/bin/env bash
# Builds the fuzz targets through the `fuzz` preset (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for FUZZ_SECONDS (default 60) from its kept corpus
# and seeds, with its dictionary where it has one, all at once. Fails on any finding, naming the target and the crash file.
# Usage: .ci/fuzz-smoke.sh   (builds in build/fuzz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=$root/build/fuzz
seconds=${FUZZ_SECONDS:-60}
targets=(project blocks operations curve import fit)

for tool in clang++ cmake; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL fuzz-smoke: $tool not found (Debian: apt-get install clang libclang-rt-14-dev cmake)"
    exit 1
  fi
done

mkdir -p "$root/build"
if ! cmake --preset fuzz >"$build.configure.log" 2>&1; then
  cat "$build.configure.log"
  echo "FAIL fuzz-smoke: configuring the fuzz preset"
  exit 1
fi
if ! cmake --build --preset fuzz -j "$(nproc)" --target fuzz_make_seeds "${targets[@]/#/fuzz_}"; then
  echo "FAIL fuzz-smoke: building the fuzz targets"
  exit 1
fi

seeds=$build/seeds
rm -rf "$seeds" "$build/corpus" "$build/artifacts"
mkdir -p "$build/corpus" "$build/artifacts"
ASAN_OPTIONS=detect_leaks=0 "$build/bin/fuzz_make_seeds" "$seeds"
# Example project files, where the repository has any, seed the project file target too.
if compgen -G "$root/examples/*" >/dev/null; then
  find "$root/examples" -maxdepth 1 -type f -exec cp {} "$seeds/project/" \;
fi

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for t in "${targets[@]}"; do
  # The run starts from the corpus kept in the repository, where the last campaign ended; what
  # it adds stays in the build folder (docs/fuzzing.md says how to keep it).
  mkdir -p "$build/corpus/$t"
  [ -d "$root/fuzz/corpus/$t" ] && cp "$root/fuzz/corpus/$t/." "$build/corpus/$t/" -r
  options=()
  [ -f "$root/fuzz/$t.dict" ] && options+=("-dict=$root/fuzz/$t.dict")
  inputs=("$build/corpus/$t")
  [ -d "$seeds/$t" ] && inputs+=("$seeds/$t")
  [ -d "$root/fuzz/regressions/$t" ] && inputs+=("$root/fuzz/regressions/$t")
  "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 "${options[@]}" \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "${inputs[@]}" >"$build/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$t.log" | grep -o '[0-9]*$' || echo "?")
    echo "ok   fuzz_$t: $runs executions in ${seconds} s, no finding"
  else
    failed=1
    tail -n 60 "$build/$t.log"
    echo "FAIL fuzz_$t: finding (log $build/$t.log); crash files:"
    ls "$build/artifacts/" | sed "s|^|  $build/artifacts/|"
  fi
done
exit $failed
