#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UBSan) and runs
# every one of them, as many at once as there are processors, each from a
# copy of its seed corpus in the repository.
#
#   scripts/fuzz.sh                   each target for 8 seconds (CI)
#   scripts/fuzz.sh --seconds N       each target for N seconds
#   scripts/fuzz.sh --runs N          each target for N executions (the long run)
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
case "${1:-}" in
  --seconds) limit=(-max_total_time="$2"); mode=seconds-$2 ;;
  --runs) limit=(-runs="$2"); mode=runs-$2 ;;
  "") ;;
  *) echo "usage: $0 [--seconds N | --runs N]" >&2; exit 2 ;;
esac

jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --preset clang-fuzz >/dev/null
cmake --build --preset clang-fuzz -j "${BUILD_JOBS:-$jobs}"

bin=build/clang-fuzz/fuzz
out=build/clang-fuzz/fuzz-$mode
rm -rf "$out"
mkdir -p "$out/work" "$out/logs" "$out/artifacts"
targets=$(cd fuzz/corpus && ls)
for name in $targets; do
  mkdir -p "$out/work/$name"
  cp -r "fuzz/corpus/$name/." "$out/work/$name/"
done

run_one() {
  local name=$1
  if "$bin/fuzz_$name" "${limit[@]}" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
       -artifact_prefix="$out/artifacts/$name-" "$out/work/$name" \
       >"$out/logs/$name.log" 2>&1; then
    echo "$name: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$out/logs/$name.log" | grep -o '[0-9]*$') runs, nothing found"
  else
    echo "$name: FAILED, see $out/logs/$name.log"
    return 1
  fi
}
export -f run_one
export bin out
export limit_args="${limit[*]}"

failed=0
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'limit=($limit_args); run_one {}' || failed=1
exit $failed
