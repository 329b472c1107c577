#!/usr/bin/env bash
# Runs the benchmarks (optimised build, every kernel level this machine has,
# warm and cold caches, memcpy, libyuv and GStreamer in the same run) and
# writes BENCHMARKS.md and the chart bench/benchmarks.png beside it. About
# five and a half minutes on the 15-core AMD EPYC that wrote BENCHMARKS.md,
# and two and a half more for the tiled layouts through the frame core (timed
# and counted on Arm), and some eight and a half for the GStreamer element
# with its n-threads study.
#
# Google Benchmark prints "Library was built as DEBUG" when it starts: that is
# Debian's build of the benchmark library itself (packaged without NDEBUG),
# not quillon, which is built optimised here by the release preset.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh libbenchmark-dev libyuv-dev libgstreamer-plugins-base1.0-dev gnuplot-nox \
  libpng-dev pkg-config libgtest-dev libgstreamer1.0-dev gstreamer1.0-plugins-base clang \
  g++-aarch64-linux-gnu qemu-user googletest
cmake --preset release >/dev/null
cmake --build --preset release --target quillon_bench element_bench frame_api_bench
data=$(mktemp)
arm=$(mktemp)
trap 'rm -f "$data" "$arm"' EXIT
# The Arm side, counted rather than timed: the cross tools and qemu come from
# the packages above and the counter (bench/insncount.c) is built here. It
# goes first, so that a counter that cannot be built or run stops the script
# before the long timed part rather than leaving the table out.
{
  echo
  echo "## AArch64 instructions per pixel"
  echo
  echo "No Arm machine is at hand, so the Arm kernels are measured by the instructions they"
  echo "execute under qemu (\`bench/aarch64-insncount.sh\`): a count, the same on any machine."
  echo
  bench/aarch64-insncount.sh
} > "$arm"
# Routes are held against each other (tiled against linear, quillon against
# memcpy and libyuv), so their repetitions take turns: on a shared machine a
# slow minute then falls on every route alike rather than on one.
./build/release/bench/quillon_bench --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.05 \
  --markdown=BENCHMARKS.md --chart-data="$data" "$@"
# The GStreamer element beside videoconvert, appended as its own section. The
# machine is shared, so the element, the direct call and videoconvert take
# turns repetition by repetition rather than one after the other.
./build/release/bench/element_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.05 --markdown=BENCHMARKS.md
# The frame API beside the core it calls and libyuv, its own section too.
./build/release/bench/frame_api_bench --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.05 --markdown=BENCHMARKS.md
gnuplot -e "data='$data'; out='bench/benchmarks.png'" bench/chart.gp

cat "$arm" >> BENCHMARKS.md
echo "Wrote BENCHMARKS.md and bench/benchmarks.png"
