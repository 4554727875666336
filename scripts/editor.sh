#!/usr/bin/env bash
# Builds the WebAssembly library and the editor's folder (preset wasm) and serves the page on
# 127.0.0.1, opening it in a browser when the desktop has one.
# Usage: scripts/editor.sh [PORT]   (default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh web
cmake --preset wasm >/dev/null
cmake --build --preset wasm --target web_files
port=${1:-8080}
if command -v xdg-open >/dev/null && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  (sleep 1; xdg-open "http://127.0.0.1:$port/") &
fi
exec node web/tools/serve.mjs build/wasm/web/editor "$port"
