#!/usr/bin/env bash
# The WebAssembly build (preset wasm): the envelope's and host core's unit tests under Node.js,
# the JavaScript library's tests under Node.js against the release build's envhost, the
# package's installation from its tarball, and the editor page's tests in headless Chromium.
# Usage: .ci/web.sh   (after the release build, whose envhost the tests compare with)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh web
envhost=$PWD/build/release/bin/envhost
if [ ! -x "$envhost" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target envhost EnvelopeModule
fi
export NODE_PATH=/usr/share/nodejs
cmake --preset wasm -DENVELOPE_NATIVE_ENVHOST="$envhost" >/dev/null
cmake --build --preset wasm -j "$(nproc)"
ctest --preset wasm
