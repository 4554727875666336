#!/usr/bin/env bash
# Checks that every tracked C++ source follows the checked-in .clang-format; lists the files
# that do not. Usage: .ci/format-check.sh
set -uo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "FAIL format-check: clang-format not found"; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
bad=()
for f in "${files[@]}"; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  printf '  %s\n' "${bad[@]}"
  echo "FAIL format-check: ${#bad[@]} of ${#files[@]} files differ from .clang-format (clang-format -i to fix)"
  exit 1
fi
echo "ok   format-check: ${#files[@]} files"
