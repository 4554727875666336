#!/usr/bin/env bash
# Installs the Debian packages that a step of the project needs, when they are missing.
# Usage: scripts/setup.sh PROFILE...   (several profiles add up)
#   demo   configuring the release preset and building the tool and the module: the compiler,
#          CMake, CLI11 and nlohmann-json ("build" is another name for it)
#   python what building the envelope Python package needs (Python's headers, pybind11, numpy)
#   test   demo and python, plus GoogleTest and what the tests run (Python; pytest, venv, pip,
#          build and matplotlib for the Python package's tests and example; Node.js and npm for
#          the glTF checks, unless some installation of them is on the PATH)
#   bench  demo, plus Google Benchmark and the benchmark's peer (OpenSceneGraph), for the bench
#          preset
#   web    demo, plus the WebAssembly build and its tests (preset wasm): emscripten,
#          GoogleTest's sources, Node.js and npm, and Chromium for the editor page's tests
#   ci     test, bench and web, plus the Debian package's test, the fuzzers, static analysis,
#          memory checking and the Windows build (mingw-w64, GoogleTest's sources, Wine)
# A profile lists its own packages in a function profile_NAME and calls the profiles it builds
# on. As root it installs what is missing with apt-get; otherwise it names the packages and
# stops.
set -euo pipefail

packages=()
node_wanted=no
python_wanted=no

profile_demo() { packages+=(cmake make g++ binutils libcli11-dev nlohmann-json3-dev); }
profile_build() { profile_demo; }
profile_python() {
  packages+=(python3 python3-dev python3-pybind11 python3-numpy)
  python_wanted=yes
}
profile_test() {
  profile_demo
  profile_python
  packages+=(libgtest-dev libgmock-dev python3)
  # The Python package's tests, its installation and its example.
  packages+=(python3-pytest python3-venv python3-pip python3-build python3-setuptools python3-wheel python3-matplotlib)
  node_wanted=yes
}
profile_bench() {
  profile_demo
  packages+=(libbenchmark-dev libopenscenegraph-dev)
}
profile_web() {
  profile_demo
  packages+=(emscripten googletest chromium)
  node_wanted=yes
}
profile_ci() {
  profile_test
  profile_bench
  profile_web
  packages+=(dpkg-dev clang libclang-rt-14-dev clang-tidy clang-format cppcheck valgrind
             g++-mingw-w64-x86-64-posix googletest wine64)
}

[ $# -gt 0 ] || set -- demo
for profile in "$@"; do
  if ! declare -F "profile_$profile" >/dev/null; then
    echo "usage: $0 PROFILE...   (profiles: $(declare -F | sed -n 's/^declare -f profile_//p' | tr '\n' ' '))" >&2
    exit 2
  fi
  "profile_$profile"
done
if [ "$node_wanted" = yes ] && ! { command -v node && command -v npm; } >/dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
# The Python package's build and tests use Debian's interpreter, /usr/bin/python3, which sees
# these packages, whatever python3 the PATH holds first; it must import them.
check_python() {
  [ "$python_wanted" = yes ] || return 0
  /usr/bin/python3 -c 'import numpy, pybind11' 2>/dev/null ||
    { echo "Debian's /usr/bin/python3 cannot import numpy and pybind11" >&2; exit 1; }
}
[ ${#missing[@]} -eq 0 ] && { check_python; exit 0; }

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
check_python
