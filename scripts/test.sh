#!/usr/bin/env bash
# Sets up, builds the release configuration and runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release
