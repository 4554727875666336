#!/usr/bin/env bash
# Sets up, builds the release configuration and runs the host tool's demo on the bundled
# example curve. Extra arguments go to `envhost demo`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh demo
cmake --preset release >/dev/null
cmake --build --preset release --target envhost EnvelopeModule
exec build/release/bin/envhost demo "$@"
