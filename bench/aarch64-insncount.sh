#!/usr/bin/env bash
# AArch64 instructions per pixel and per byte moved for every route, and for
# every tiled layout through the frame core (NV12_16L32S_to_I420), with
# scalar kernels only and with NEON, counted under qemu by the plugin in
# bench/insncount.c (a count, not a time: the same on any machine). Each figure is the difference
# between runs of 3 and 1 conversions, over 2, so start-up and set-up cancel.
# Writes a Markdown table to standard output.
#   bench/aarch64-insncount.sh [WIDTHxHEIGHT]
set -euo pipefail
cd "$(dirname "$0")/.."

size=${1:-1920x1080}
scripts/install-deps.sh clang g++-aarch64-linux-gnu qemu-user googletest >&2
cmake --preset aarch64-clang >/dev/null
cmake --build --preset aarch64-clang --target route_runner >&2
runner=build/aarch64-clang/bench/route_runner

# The counter is a plugin for the host's qemu, so the host's compiler builds it.
plugin=build/insncount/libinsncount.so
mkdir -p "$(dirname "$plugin")"
if ! gcc -std=c11 -O2 -Wall -Wextra -Werror -shared -fPIC -o "$plugin" bench/insncount.c >&2; then
  echo "aarch64-insncount.sh: could not build the instruction counter bench/insncount.c" >&2
  exit 1
fi

emulate=(qemu-aarch64 -L /usr/aarch64-linux-gnu)

count() {  # route level repeats -> instructions
  local out n
  out=$("${emulate[@]}" -plugin "$plugin" "$runner" "$1" "$size" "$2" "$3" 2>&1 >/dev/null) || true
  n=$(sed -n 's/^insns: //p' <<<"$out")
  if [ -z "$n" ]; then
    echo "aarch64-insncount.sh: no count for $1 $2 $3: $out" >&2
    exit 1
  fi
  echo "$n"
}

routes=$("${emulate[@]}" "$runner" 2>&1 | sed -n 's/^routes: *//p' || true)
echo "Instructions for one ${size} conversion (clang, $(clang --version | head -1 | sed 's/ *(.*//'))."
echo "Bytes moved are (bytes read + bytes written) / 2."
echo
echo "Routes named by GStreamer's tiled layouts (NV12_16L32S_to_I420) run through the frame core"
echo "on views of a buffer as GStreamer places it; the others through convert's records."
echo
echo "The goal is NEON's: de-tiling to SP, YUV420P, YVU420P, NV12, I420 and YV12 per byte moved,"
echo "the 64 x 32 tiles' and SP128M's RGB565 per pixel; the other routes have none."
echo
echo "| Route | scalar per pixel | NEON per pixel | scalar per byte moved | NEON per byte moved | NEON goal |"
echo "|---|---|---|---|---|---|"

# route -> the unit its NEON goal counts in and the bound; nothing for a
# route without a goal.
goal() {
  case $1 in
    NV12Tile_to_SP | NV12Tile_to_YUV420P | NV12Tile_to_YVU420P) echo "byte 0.2" ;;
    # The tiled layouts through the frame core (NV12_16L32S_to_I420).
    NV12_*_to_NV12 | NV12_*_to_I420 | NV12_*_to_YV12) echo "byte 0.2" ;;
    NV12Tile_to_RGB565 | SP128M_to_RGB565 | NV12_64Z32_to_RGB565) echo "pixel 3.0" ;;
    *_random_table) echo "pixel 8.0" ;;
  esac
}
for route in $routes; do
  read -r _ pixels _ read _ written < <("${emulate[@]}" "$runner" "$route" "$size" best 0)
  row="| $route"
  perbyte=""
  for level in scalar best; do
    one=$(count "$route" "$level" 1)
    three=$(count "$route" "$level" 3)
    row+=$(awk -v a="$one" -v b="$three" -v p="$pixels" 'BEGIN { printf " | %.3f", (b - a) / 2 / p }')
    perbyte+=$(awk -v a="$one" -v b="$three" -v m="$read" -v n="$written" \
      'BEGIN { printf " | %.3f", (b - a) / 2 / ((m + n) / 2) }')
  done
  # The NEON figures are the last of each kind, and the goal is judged on
  # the figure as printed.
  verdict=""
  read -r unit bound < <(goal "$route") || true
  if [ -n "${unit:-}" ]; then
    if [ "$unit" = pixel ]; then figure=${row##* }; else figure=${perbyte##* }; fi
    verdict=$(awk -v f="$figure" -v b="$bound" -v u="$unit" \
      'BEGIN { if (f <= b) printf "≤ %s per %s ✓", b, u; else printf "**≤ %s per %s ✗**", b, u }')
  fi
  echo "$row$perbyte | $verdict |"
done
