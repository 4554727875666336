#!/usr/bin/env bash
# The Python package as a user installs it: a venv of Debian's interpreter that sees Debian's
# packages, `pip install` of python/ (built through the project's CMake), the tests against the
# installed package, the example, a wheel, and `cmake --install --component Python`.
# Usage: .ci/python.sh   (after the release build, whose envhost the tests compare with)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
python=/usr/bin/python3   # Debian's, whatever python3 the PATH holds first
work=$root/build/python-ci
started=$(date +%s)
fail() { echo "FAIL python: $*"; exit 1; }

[ -x build/release/bin/envhost ] || { cmake --preset release >/dev/null && cmake --build --preset release -j6 --target envhost >/dev/null; }
rm -rf "$work" && mkdir -p "$work"
"$python" -m venv --system-site-packages "$work/venv" || fail "making the venv (python3-venv)"
"$work/venv/bin/pip" install --no-build-isolation --no-index -q ./python >"$work/pip.log" 2>&1 ||
  { tail -n 30 "$work/pip.log"; fail "pip install"; }
echo "ok   pip install"

# From a folder outside the source tree, so that the installed package is the one imported.
(cd "$work" && ENVHOST=$root/build/release/bin/envhost ENVELOPE_EXAMPLES=$root/examples PYTHONDONTWRITEBYTECODE=1 \
  "$work/venv/bin/python" -m pytest -q -p no:cacheprovider "$root/python/tests") || fail "the tests against the installed package"
installed=$("$work/venv/bin/python" -c 'import envelope; print(envelope.__file__)')
case "$installed" in "$work/venv/"*) ;; *) fail "the tests imported $installed, not the venv's package" ;; esac

build/release/bin/envhost save examples/demo-curve.json examples/ramp.json -o "$work/in.tov"
(cd "$work" && venv/bin/python "$root/examples/python/retime.py" in.tov -o retimed.tov --plot retimed.png) || fail "the example"
[ -s "$work/retimed.tov" ] && [ -s "$work/retimed.png" ] || fail "the example wrote no project file or plot"
build/release/bin/envhost check "$work/retimed.tov" >/dev/null || fail "envhost check of the example's project file"
echo "ok   examples/python/retime.py"

"$python" -m build --no-isolation --wheel --outdir "$work/dist" python >"$work/wheel.log" 2>&1 ||
  { tail -n 30 "$work/wheel.log"; fail "python3 -m build --wheel"; }
"$python" -m zipfile -l "$work/dist"/envelope-*.whl | grep -q 'envelope/modules/' || fail "the wheel holds no module folder"
echo "ok   wheel $(basename "$work"/dist/envelope-*.whl)"

# That the bench runs, on tiny sizes (the figures mean nothing here).
# The C++ loop it compares with is a benchmark, built by the bench preset only.
loop=$root/build/bench/bin/envelope_eval_loop
if [ ! -x "$loop" ]; then
  scripts/setup.sh bench >/dev/null || fail "the bench preset's packages (scripts/setup.sh bench)"
  { cmake --preset bench >/dev/null && cmake --build --preset bench -j6 --target envelope_eval_loop >/dev/null; } ||
    fail "building envelope_eval_loop in the bench preset"
fi
(cd "$work" && venv/bin/python "$root/bench/python_bench.py" --small --loop "$loop" >bench.log) ||
  { cat "$work/bench.log"; fail "bench/python_bench.py --small"; }
echo "ok   bench/python_bench.py --small"

cmake --install build/release --component Python --prefix "$work/prefix" >/dev/null || fail "cmake --install --component Python"
(cd "$work" && PYTHONPATH=$(echo "$work"/prefix/lib*/python3/dist-packages) "$python" -c \
  'import envelope, sys; c = envelope.Curve.from_arrays([0, 10], [0, 1], types=[1, 1]); sys.exit(c(5.0) != 0.5)') ||
  fail "the package installed by cmake --install"
echo "ok   cmake --install --component Python"
echo "python: done in $(( $(date +%s) - started )) s"
