#!/usr/bin/env bash
# The Windows form: cross-compiles the `windows` preset with mingw-w64 and, under Wine, runs
# its tests (unit tests, the tool's and the interchange formats' end-to-end tests), then
# checks envhost.exe against the Linux build: `eval` on every example answers the same bytes,
# and `demo`, run in a fresh folder, prints the same and writes the same files (the line that
# names the module's file and folder aside). Usage: .ci/windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
build=build/windows
linux=build/release

fail() {
  echo "FAIL windows: $*"
  exit 1
}

export WINEDEBUG=-all WINEPREFIX="$PWD/$build/wine-prefix"
cmake --preset windows >/dev/null
cmake --build --preset windows
wine=$(sed -n 's/^ENVELOPE_WINE:FILEPATH=//p' "$build/CMakeCache.txt")
[ -x "$wine" ] || fail "Wine not found (package wine64)"
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver) || fail "no wineserver beside $wine"

# A fresh Wine prefix in the build folder, made once before the tests run in parallel, with its
# server and services kept running until the end. Services that the first program under Wine
# started would inherit its standard output and hold a test's pipe open until they end.
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine" wineboot --init </dev/null >/dev/null 2>&1 || fail "wineboot could not make the prefix $WINEPREFIX"

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
# Under Wine a program has been seen, once in many runs, to end with exit 1 and no message while
# many ran at once; a test that fails gets one more run, and a real fault fails both.
ctest --preset windows -j "$jobs" --repeat until-pass:2

# The Linux build to compare with: the release build's tool and module, made when missing.
if [ ! -x "$linux/bin/envhost" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target envhost EnvelopeModule
fi
envhost_linux=$PWD/$linux/bin/envhost
envhost_windows=$PWD/$build/bin/envhost.exe
work=$(mktemp -d)
trap 'rm -rf "$work"; "$wineserver" -k 2>/dev/null || true' EXIT

# Every quarter frame across and beyond each example's keys, then the explained answers.
mapfile -t times < <(seq -- -10 0.25 110)
compared=0
for curve in examples/*.json; do
  for args in "eval $curve ${times[*]}" "eval --no-header $curve -1e30 1e30 nan inf -3.4028235e38" \
              "eval --explain $curve -5 0 7.5 15 25 50 105"; do
    # shellcheck disable=SC2086
    "$envhost_linux" $args >"$work/linux.out" || fail "Linux envhost failed: $args"
    # shellcheck disable=SC2086
    "$wine" "$envhost_windows" $args >"$work/windows.out" || fail "envhost.exe failed: $args"
    cmp -s "$work/linux.out" "$work/windows.out" || {
      diff "$work/linux.out" "$work/windows.out" | head -20
      fail "envhost.exe answers otherwise than the Linux build: $args"
    }
    compared=$((compared + 1))
  done
done
echo "envhost.exe eval: the same bytes as the Linux build in $compared runs on $(ls examples/*.json | wc -l) examples"

mkdir "$work/linux" "$work/windows"
(cd "$work/linux" && "$envhost_linux" demo >demo.out) || fail "Linux envhost demo failed"
(cd "$work/windows" && "$wine" "$envhost_windows" demo >demo.out) || fail "envhost.exe demo failed"
for side in linux windows; do
  sed -i 's/^loaded 3C7A52E9-41D8-4B06-8F1E-92D4C0A7B5E3[.]\(so\|dll\) from .*; its record/loaded the module; its record/' \
    "$work/$side/demo.out"
done
cmp -s "$work/linux/demo.out" "$work/windows/demo.out" || {
  diff "$work/linux/demo.out" "$work/windows/demo.out" | head -20
  fail "envhost.exe demo prints otherwise than the Linux build"
}
for file in demo-plot.svg demo-project.tov loaded-curve.json; do
  [ -f "$work/windows/envhost-demo/$file" ] || fail "envhost.exe demo wrote no $file"
  cmp -s "$work/linux/envhost-demo/$file" "$work/windows/envhost-demo/$file" ||
    fail "envhost.exe demo wrote another $file than the Linux build"
done
echo "envhost.exe demo: the same output and the same files as the Linux build"
echo "ok   windows: $(( $(date +%s) - started )) s"
