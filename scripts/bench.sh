#!/usr/bin/env bash
# Runs the benchmarks (optimised build, every kernel level this machine has,
# memcpy and libyuv in the same run) and writes BENCHMARKS.md and the chart
# bench/benchmarks.png beside it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh libbenchmark-dev libyuv-dev libgstreamer-plugins-base1.0-dev gnuplot-nox \
  libpng-dev pkg-config libgtest-dev
cmake --preset release >/dev/null
cmake --build --preset release --target quillon_bench
data=$(mktemp)
trap 'rm -f "$data"' EXIT
./build/release/bench/quillon_bench --benchmark_repetitions=7 \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.1 \
  --markdown=BENCHMARKS.md --chart-data="$data" "$@"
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
