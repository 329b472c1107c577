#!/usr/bin/env bash
# Builds the library and quillon-convert, writes the tool's sample picture as
# a macro-tiled 1280x720 NV12Tile frame, and converts it to a PNG picture and
# to planar YUV420P, all in quillon-example/ (or the directory given).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh libpng-dev pkg-config
cmake --preset tool >/dev/null
cmake --build --preset tool

out=${1:-quillon-example}
mkdir -p "$out"
tool=build/tool/tools/quillon-convert
"$tool" --size 1280x720 --sample nv12tile "$out/sample.nv12tile"
"$tool" --size 1280x720 --info nv12tile
"$tool" --size 1280x720 --from nv12tile --to png "$out/sample.nv12tile" "$out/sample.png"
"$tool" --size 1280x720 --from nv12tile --to yuv420p "$out/sample.nv12tile" "$out/sample.yuv"

dir=$(cd "$out" && pwd)
cat <<DONE

Wrote, in $dir:
  sample.nv12tile  the tiled frame (1280x720 picture in a 1280x736 tiled buffer)
  sample.png       the frame as a picture: open it with any image viewer
  sample.yuv       the frame as planar YUV420P (I420), 1382400 bytes
View the planar frame with:
  ffplay -f rawvideo -pixel_format yuv420p -video_size 1280x720 $dir/sample.yuv
The tool is $(pwd)/$tool; run it with --help for every flag.
DONE
