#!/usr/bin/env bash
# Builds and runs the whole test suite, in this order: natively with g++
# (optimised), with clang++ under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the concurrency test under ThreadSanitizer; then cross-built for AArch64
# with g++ and with clang++ and run under qemu-aarch64, once on qemu's default
# CPU and once on a plain Armv8.0 core (Cortex-A53), where an instruction newer
# than the baseline traps. Last, every fuzz target: a bounded run, then its
# seed corpus replayed. Warnings are errors everywhere.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh clang libclang-rt-dev libgtest-dev googletest libpng-dev pkg-config ffmpeg libyuv-dev \
  g++-aarch64-linux-gnu qemu-user \
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools gstreamer1.0-plugins-base libyuv-dev

jobs=$(nproc 2>/dev/null || echo 2)
for preset in gcc clang-sanitize clang-tsan aarch64-gcc aarch64-clang; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
  case "$preset" in
    aarch64-*)
      echo "== $preset on Cortex-A53"
      QEMU_CPU=cortex-a53 ctest --preset "$preset" -j "$jobs"
      ;;
  esac
done

echo "== clang-fuzz"
# Eight seconds per target, as many at once as there are processors.
scripts/fuzz.sh --seconds 8
ctest --preset clang-fuzz -j "$jobs"
