#!/usr/bin/env bash
# Builds and runs the whole test suite twice: with g++ (optimised) and with
# clang++ under AddressSanitizer and UndefinedBehaviorSanitizer. Warnings are
# errors in both.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh clang libclang-rt-dev libgtest-dev

jobs=$(nproc 2>/dev/null || echo 2)
for preset in gcc clang-sanitize; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
