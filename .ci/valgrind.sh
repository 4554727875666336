#!/usr/bin/env bash
# Runs every unit test program, and the fuzz targets' replay of their seeds, under valgrind
# memcheck: --leak-check=full, and any error or leak fails. No suppressions beyond the
# toolchain's own. The programs run side by side.
# Usage: .ci/valgrind.sh [preset]   (default: release; configured and built through the preset)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
preset=${1:-release}
build=$root/build/$preset

command -v valgrind >/dev/null || { echo "FAIL valgrind: valgrind not found (Debian: apt-get install valgrind)"; exit 1; }
cmake --preset "$preset" >/dev/null || { echo "FAIL valgrind: configuring the $preset preset"; exit 1; }
cmake --build --preset "$preset" -j "$(nproc)" >/dev/null || { echo "FAIL valgrind: building the $preset preset"; exit 1; }

logs=$(mktemp -d)
seeds=$logs/seeds
"$build/bin/fuzz_make_seeds" "$seeds" >/dev/null || { echo "FAIL valgrind: writing the fuzz seeds"; exit 1; }
commands=()
# alloc_tests replaces the global allocation functions with its own counting ones, which
# memcheck's own replacements cannot stand beside; the sanitizer build runs it instead.
for program in "$build"/bin/*_tests; do
  [ "$(basename "$program")" = alloc_tests ] && continue
  commands+=("$(basename "$program")|$program")
done
for t in project blocks operations; do
  inputs="$seeds/$t"
  [ -d "$root/fuzz/regressions/$t" ] && inputs="$inputs $root/fuzz/regressions/$t"
  commands+=("fuzz_$t|$build/bin/fuzz_$t $inputs")
done
[ ${#commands[@]} -gt 3 ] || { echo "FAIL valgrind: no unit test programs in $build/bin"; exit 1; }

run_one() {
  local name=${1%%|*} command=${1#*|}
  # shellcheck disable=SC2086
  if valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect,possible \
       --errors-for-leak-kinds=definite,indirect,possible --error-exitcode=1 --track-origins=yes \
       --log-file="$LOGS/$name.valgrind" $command >"$LOGS/$name.out" 2>&1; then
    echo "ok   $name: $(grep -o 'ERROR SUMMARY: [0-9]* errors' "$LOGS/$name.valgrind" | head -n1)"
  else
    tail -n 40 "$LOGS/$name.out"; cat "$LOGS/$name.valgrind"
    echo "FAIL $name under valgrind (logs in $LOGS)"
    return 1
  fi
}
export -f run_one
export LOGS=$logs
started=$(date +%s)
if printf '%s\n' "${commands[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_one "$@"' _ {}; then
  echo "valgrind: ${#commands[@]} programs clean in $(( $(date +%s) - started )) s"
  rm -rf "$logs"
else
  echo "FAIL valgrind: see above"
  exit 1
fi
