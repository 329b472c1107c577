#!/usr/bin/env bash
# Runs the benchmarks (optimised build, every kernel level this machine has,
# warm and cold caches, memcpy, libyuv and GStreamer in the same run) and
# writes BENCHMARKS.md and the chart bench/benchmarks.png beside it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh libbenchmark-dev libyuv-dev libgstreamer-plugins-base1.0-dev gnuplot-nox \
  libpng-dev pkg-config libgtest-dev libgstreamer1.0-dev gstreamer1.0-plugins-base
cmake --preset release >/dev/null
cmake --build --preset release --target quillon_bench element_bench
data=$(mktemp)
trap 'rm -f "$data"' EXIT
./build/release/bench/quillon_bench --benchmark_repetitions=7 \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.05 \
  --markdown=BENCHMARKS.md --chart-data="$data" "$@"
# The GStreamer element beside videoconvert, appended as its own section. The
# machine is shared, so the element, the direct call and videoconvert take
# turns repetition by repetition rather than one after the other.
./build/release/bench/element_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.05 --markdown=BENCHMARKS.md
gnuplot -e "data='$data'; out='bench/benchmarks.png'" bench/chart.gp

# The Arm side, counted rather than timed, where the cross tools and the
# instruction counter are at hand.
counter=../shared/tools/a64-insncount/a64-insncount
if [ -x "$counter" ]; then
  {
    echo
    echo "## AArch64 instructions per pixel"
    echo
    echo "No Arm machine is at hand, so the Arm kernels are measured by the instructions they"
    echo "execute under qemu (\`bench/aarch64-insncount.sh\`): a count, the same on any machine."
    echo
    bench/aarch64-insncount.sh
  } >> BENCHMARKS.md
fi
echo "Wrote BENCHMARKS.md and bench/benchmarks.png"
