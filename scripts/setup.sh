#!/usr/bin/env bash
# Installs the Debian packages that a step of the project needs, when they are missing.
# Usage: scripts/setup.sh build|test|web|ci
#   build  what configuring and building the project, its tool and its Python package need
#   test   build, plus what the tests run (pytest, venv, pip, build and matplotlib for the Python
#          package's tests and example) (Node.js and npm for the glTF checks, unless some
#          installation of them is on the PATH)
#   web    build, plus the WebAssembly build and its tests: emscripten, GoogleTest's sources,
#          Node.js and npm, and Chromium (headless, for the editor page's tests)
#   ci     test, plus the Debian package's test, the fuzzers, static analysis, memory checking,
#          the Windows build (mingw-w64, GoogleTest's sources, Wine) and what web adds
# As root it installs what is missing with apt-get; otherwise it names the packages and stops.
set -euo pipefail

profile=${1:-build}
packages=(cmake make g++ binutils libgtest-dev libgmock-dev libbenchmark-dev libopenscenegraph-dev libcli11-dev nlohmann-json3-dev
          python3 python3-dev python3-pybind11 python3-numpy)
# The Python package's tests, its installation and its example.
python_test=(python3-pytest python3-venv python3-pip python3-build python3-setuptools python3-wheel python3-matplotlib)
# The WebAssembly build and the browser that tests its editor page.
web=(emscripten googletest chromium)
case "$profile" in
  build) ;;
  web) packages+=("${web[@]}") ;;
  test) packages+=("${python_test[@]}") ;;
  ci) packages+=("${python_test[@]}" dpkg-dev clang libclang-rt-14-dev clang-tidy clang-format cppcheck valgrind
                 g++-mingw-w64-x86-64-posix googletest wine64 "${web[@]}") ;;
  *) echo "usage: $0 build|test|web|ci" >&2; exit 2 ;;
esac
if [ "$profile" != build ] && ! { command -v node && command -v npm; } >/dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
# The build and the tests use Debian's interpreter, /usr/bin/python3, which sees these
# packages, whatever python3 the PATH holds first; it must import them.
check_python() {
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
