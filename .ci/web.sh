#!/usr/bin/env bash
# The WebAssembly build (preset wasm): the envelope's and host core's unit tests under Node.js,
# what cannot apply there skipped with its reason.
# Usage: .ci/web.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh web
export NODE_PATH=/usr/share/nodejs
cmake --preset wasm >/dev/null
cmake --build --preset wasm -j "$(nproc)"
ctest --preset wasm
