#!/usr/bin/env bash
# Runs every fuzz target, built with clang's source-based coverage, from a
# copy of its seed corpus, and reports which streaming kernels the run
# reached: how many times each was entered, and the line coverage of the
# files that hold them. Fails when an x86-64 streaming kernel of a level
# this processor has was never entered.
#
#   scripts/fuzz-coverage.sh              each target for 20 seconds
#   scripts/fuzz-coverage.sh --seconds N  each target for N seconds
#
# FUZZ_JOBS targets run at once (default: the processor count, at most 6).
# The report is also written to build/clang-fuzz-coverage/report.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=20
case "${1:-}" in
  --seconds) seconds=$2 ;;
  "") ;;
  *) echo "usage: $0 [--seconds N]" >&2; exit 2 ;;
esac

scripts/install-deps.sh clang libclang-rt-dev llvm python3
if [ "$(uname -m)" != x86_64 ]; then
  echo "the fuzz targets and this report are for x86-64" >&2
  exit 2
fi

# The coverage tools must match the compiler's version, whose profiles they
# read.
version=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
tool() { command -v "$1-$version" || command -v "$1"; }
profdata=$(tool llvm-profdata)
cov=$(tool llvm-cov)

procs=$(nproc 2>/dev/null || echo 2)
jobs=${FUZZ_JOBS:-$(( procs < 6 ? procs : 6 ))}
cmake --preset clang-fuzz-coverage >/dev/null
cmake --build --preset clang-fuzz-coverage -j "$jobs"

build=build/clang-fuzz-coverage
out=$build/coverage
rm -rf "$out"
mkdir -p "$out/work" "$out/profiles" "$out/logs"
targets=$(cd fuzz/corpus && ls)
for name in $targets; do
  mkdir -p "$out/work/$name"
  cp -r "fuzz/corpus/$name/." "$out/work/$name/"
done

run_one() {
  local name=$1
  LLVM_PROFILE_FILE="$out/profiles/$name.profraw" \
    "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 "$out/work/$name" >"$out/logs/$name.log" 2>&1 ||
    { echo "$name: FAILED, see $out/logs/$name.log"; return 1; }
  echo "$name: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$out/logs/$name.log" |
                 grep -o '[0-9]*$') runs"
}
export -f run_one
export build out seconds
echo "$targets" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

# Every target defines its own LLVMFuzzerTestOneInput and helpers, which
# merge under one name: llvm-cov warns that their data mismatch. The
# library's functions are the same objects in every target.
"$profdata" merge -sparse "$out"/profiles/*.profraw -o "$out/fuzz.profdata"
objects=()
for name in $targets; do objects+=(-object "$build/fuzz/fuzz_$name"); done
"$cov" export -format=text -instr-profile "$out/fuzz.profdata" "${objects[@]:1}" >"$out/coverage.json"

# The streaming kernels of each x86-64 level, the fence they need, and the
# level each needs from the processor.
flags=$(grep -m1 '^flags' /proc/cpuinfo || true)
has() { [[ " $flags " == *" $1 "* ]]; }
levels="sse2"
has avx2 && levels="$levels avx2"
has avx512bw && has avx512vbmi && levels="$levels avx512"

python3 - "$out/coverage.json" "$levels" <<'PY' | tee "$build/report.txt"
import json, subprocess, sys

data = json.load(open(sys.argv[1]))["data"][0]
present = set(sys.argv[2].split())
kernels = {
    "sse2": ["copyTileLines_sse2", "cbCrToRgb565BlockClampStream_sse2",
             "crCbToBgr565BlockClampStream_sse2", "finishStreams_sse2"],
    "avx2": ["copyRowStream_avx2", "splitPairsRowStream_avx2", "mergePairsRowStream_avx2",
             "splitTileStream_avx2", "cbCrToRgb565BlockClampStream_avx2",
             "crCbToBgr565BlockClampStream_avx2"],
    "avx512": ["cbCrToRgb565BlockClampStream_avx512", "crCbToBgr565BlockClampStream_avx512"],
}
names = [f["name"] for f in data["functions"]]
plain = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True,
                       text=True).stdout.split("\n")
# A function compiled into several targets appears once per target.
counts = {}
for f, name in zip(data["functions"], plain):
    counts[name] = counts.get(name, 0) + f["count"]

def entered(kernel):
    return sum(c for n, c in counts.items() if n.startswith("quillon::" + kernel + "("))

print("Streaming kernels entered during the fuzz run (all targets):")
missing = []
for level, names_ in kernels.items():
    for k in names_:
        n = entered(k)
        if level not in present:
            state = "not on this processor"
        else:
            state = "reached" if n > 0 else "NOT REACHED"
            if n == 0:
                missing.append(k)
        print(f"  {k:40s} {n:>12d}  {state}")

# Inside the kernels: the whole-line paths are template instances and
# branches, so the files' line coverage shows how much of them ran.
print("\nLine coverage of the files that hold them:")
for f in data["files"]:
    path = f["filename"]
    if any(path.endswith(s) for s in ("row_copy_avx2.cc", "chroma_rows_avx2.cc",
                                      "tile_kernels_sse2.cc", "tile_kernels_avx2.cc",
                                      "tile_lines.h", "rgb565_rows_sse2.cc",
                                      "rgb565_rows_avx2.cc", "rgb565_rows_avx512.cc",
                                      "rgb565_rows_x86.h", "stream_fence.cc")):
        lines = f["summary"]["lines"]
        print(f"  {path.split('/src/')[-1]:32s} {lines['covered']:>5d} of {lines['count']:>5d} "
              f"lines ({lines['percent']:.1f}%)")
# The lines that make the streaming stores themselves: how often any of them
# ran in each file, so that a kernel entered only for its short-row path
# shows.
print("\nStreaming stores executed, per file (the most any such line ran):")
for f in data["files"]:
    path = f["filename"]
    try:
        source = open(path).read().split("\n")
    except OSError:
        continue
    marks = {i + 1 for i, text in enumerate(source)
             if "_stream_si" in text or "storeNonTemporal(" in text
             or "wholeVectorsClamp<V, kExchanged, true>" in text}
    if not marks or "/src/" not in path:
        continue
    # A line's count is that of the region running where it starts, or of
    # any region that starts on it.
    most = 0
    for line in marks:
        active = 0
        for seg in f["segments"]:
            if seg[0] < line:
                active = seg[2] if seg[3] else 0
            elif seg[0] == line and seg[3]:
                most = max(most, seg[2])
            else:
                break
        most = max(most, active)
    print(f"  {path.split('/src/')[-1]:32s} {most:>12d}")
if missing:
    print("\nnever entered: " + ", ".join(missing))
    sys.exit(1)
PY
