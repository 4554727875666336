#!/usr/bin/env bash
# clang-tidy (with the checked-in .clang-tidy) over the project's own sources, using the
# compile_commands.json of a preset's build, then cppcheck (suppressions with their reasons in
# .cppcheck-suppressions). The test folders that use GoogleTest's macros are left to the
# compiler's warnings; the fuzz targets, the plain checks they share with the tests, the
# benchmarks and the allocation test are checked.
# Usage: .ci/static-analysis.sh [preset]   (default: bench, the release build with the benchmarks;
# configured through the preset)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
preset=${1:-bench}
build=$root/build/$preset

for tool in run-clang-tidy clang-tidy cppcheck cmake; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL static-analysis: $tool not found (Debian: apt-get install clang-tidy cppcheck cmake)"
    exit 1
  fi
done
cmake --preset "$preset" >/dev/null || { echo "FAIL static-analysis: configuring the $preset preset"; exit 1; }

failed=0
sources='^'"$root"'/(os|host|envelope|module|curvelib|tools|fuzz|bench|checks|tests/alloc|tests/support)/.*\.cpp$'
jobs=$(nproc)
started=$(date +%s)
log=$(mktemp)
run-clang-tidy -p "$build" -j "$jobs" -quiet "$sources" >"$log" 2>&1
tidy_status=$?
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' | sort -u)
if [ $tidy_status -ne 0 ] || [ -n "$findings" ]; then
  failed=1
  if [ -n "$findings" ]; then echo "$findings"; else sed 's/\x1b\[[0-9;]*m//g' "$log" | tail -n 40; fi
  echo "FAIL clang-tidy ($(printf '%s\n' "$findings" | grep -c . ) findings)"
else
  echo "ok   clang-tidy: no findings ($(( $(date +%s) - started )) s)"
fi
rm -f "$log"

started=$(date +%s)
mapfile -t files < <(git ls-files 'os/*.cpp' 'host/*.cpp' 'envelope/*.cpp' 'module/*.cpp' 'curvelib/*.cpp' 'tools/*.cpp' 'fuzz/*.cpp' 'bench/*.cpp' 'checks/*.cpp' 'tests/support/*.cpp' 'python/src/*.cpp')
if ! cppcheck --std=c++17 --language=c++ --enable=warning,performance,portability --inline-suppr \
      --error-exitcode=1 --quiet -j "$jobs" -I "$root" --suppress=missingIncludeSystem --suppress=missingInclude \
      --suppressions-list="$root/.cppcheck-suppressions" --template='{file}:{line}: {severity}: {message} [{id}]' \
      "${files[@]}"; then
  failed=1
  echo "FAIL cppcheck"
else
  echo "ok   cppcheck: no findings over ${#files[@]} files ($(( $(date +%s) - started )) s)"
fi
exit $failed
