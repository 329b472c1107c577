#!/usr/bin/env bash
# Builds the library and runs the example: a macro-tiled 1280x720 frame
# converted to planar YUV420P, written to quillon-example.yuv (or to the path
# given).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target quillon_example
./build/release/examples/quillon_example "${1:-quillon-example.yuv}"
