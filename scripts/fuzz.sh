#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UBSan) and runs
# every one of them, as many at once as there are processors, each from a
# copy of its seed corpus in the repository.
#
#   scripts/fuzz.sh                   each target for 8 seconds (CI)
#   scripts/fuzz.sh --seconds N       each target for N seconds
#   scripts/fuzz.sh --runs N          each target for N executions (the long run)
#
# FUZZ_JOBS processes run at once (default: the processor count). With
# --runs, FUZZ_WORKERS (default 1) splits each target's executions over that
# many processes sharing its corpus, so that a long run keeps every
# processor busy until the slowest target is done.
#
# A failing input is written to build/clang-fuzz/fuzz-MODE/artifacts/ and
# the script fails; each target's log is in build/clang-fuzz/fuzz-MODE/logs/
# (MODE is seconds-N or runs-N, so that a long run and a short one can share
# the build). Copy a
# failing input into fuzz/corpus/TARGET/ once it is fixed: the clang-fuzz
# tests replay every corpus file.
set -euo pipefail
cd "$(dirname "$0")/.."

limit=(-max_total_time=8)
mode=seconds-8
workers=1
case "${1:-}" in
  --seconds) limit=(-max_total_time="$2"); mode=seconds-$2 ;;
  --runs)
    workers=${FUZZ_WORKERS:-1}
    limit=(-runs=$(( ($2 + workers - 1) / workers ))); mode=runs-$2 ;;
  "") ;;
  *) echo "usage: $0 [--seconds N | --runs N]" >&2; exit 2 ;;
esac

jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --preset clang-fuzz >/dev/null
cmake --build --preset clang-fuzz -j "${BUILD_JOBS:-$jobs}"

bin=build/clang-fuzz/fuzz
out=build/clang-fuzz/fuzz-$mode
mkdir -p "$out/work" "$out/logs" "$out/artifacts"
# FUZZ_TARGETS picks some of the targets (default: all of them).
targets=${FUZZ_TARGETS:-$(cd fuzz/corpus && ls)}
for name in $targets; do
  rm -rf "$out/work/$name" "$out/logs/$name".*.log "$out/artifacts/$name"-*
  mkdir -p "$out/work/$name"
  cp -r "fuzz/corpus/$name/." "$out/work/$name/"
done

run_one() {
  local name=$1 worker=$2
  local log="$out/logs/$name.$worker.log"
  if "$bin/fuzz_$name" "${limit[@]}" -seed=$((worker + 1)) -timeout=10 -rss_limit_mb=4096 \
       -print_final_stats=1 -artifact_prefix="$out/artifacts/$name-" "$out/work/$name" \
       >"$log" 2>&1; then
    echo "$name.$worker: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$') runs, nothing found"
  else
    echo "$name.$worker: FAILED, see $log"
    return 1
  fi
}
export -f run_one
export bin out
export limit_args="${limit[*]}"

failed=0
for name in $targets; do
  for worker in $(seq 0 $((workers - 1))); do echo "$name $worker"; done
done | xargs -P "$jobs" -L1 bash -c 'limit=($limit_args); run_one "$0" "$1"' || failed=1
# Executions per target, over all of its processes.
for name in $targets; do
  total=$(cat "$out"/logs/"$name".*.log | grep -o 'stat::number_of_executed_units: [0-9]*' |
          grep -o '[0-9]*$' | awk '{ s += $1 } END { print s + 0 }')
  echo "total $name: ${total:-0} runs"
done
exit $failed
