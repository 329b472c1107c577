#!/usr/bin/env bash
# quillonconvert in gst-launch-1.0 pipelines, loaded from the plugin file:
# every pair from frames GStreamer makes itself (videotestsrc, and
# videoconvert's own tiling into each tiled layout), YCbCr files equal to
# videoconvert's, RGB16 the same for every thread count, and the failures a
# pipeline reports.
# Usage: pipelines.sh WORK_DIR (GST_PLUGIN_PATH and GST_REGISTRY set).
set -euo pipefail
mkdir -p "$1"
cd "$1"
rm -f ./*.yuv ./*.log

fail() { echo "FAIL: $*" >&2; exit 1; }
launch() { gst-launch-1.0 -q "$@" >run.log 2>&1 || { cat run.log >&2; fail "gst-launch-1.0 $*"; }; }
raw() { echo "video/x-raw,format=$1,width=$2,height=$3,framerate=30/1"; }
# Expanded unquoted: gst-launch-1.0 takes each argument as one token, and the
# element and its properties must be words of their own.
parse() { echo "rawvideoparse format=$(echo "$1" | tr 'A-Z_' 'a-z-') width=$2 height=$3 framerate=30/1"; }

gst-inspect-1.0 quillonconvert >inspect.log 2>&1 || { cat inspect.log >&2; fail "gst-inspect-1.0 does not find quillonconvert"; }
grep -q "NV12_64Z32" inspect.log || fail "gst-inspect-1.0 shows no NV12_64Z32 sink caps"

# Sizes without padding in any of these layouts, so whole files compare, and
# an odd one, whose padding videoconvert leaves unwritten: it must run, give
# full frames and not depend on the thread count.
for size in 352x288 1920x1080 3840x2160 853x481; do
  w=${size%x*} h=${size#*x}
  frames=3
  [ "$w" -ge 3840 ] && frames=1
  launch videotestsrc num-buffers=$frames pattern=smpte ! "$(raw I420 "$w" "$h")" ! \
    videoconvert ! "$(raw NV12_64Z32 "$w" "$h")" ! filesink location=src-NV12_64Z32.yuv
  for in in NV12_16L32S NV12_4L4 NV12_32L32 NV12_8L128 NV12 NV21 I420 YV12; do
    launch filesrc location=src-NV12_64Z32.yuv ! $(parse NV12_64Z32 "$w" "$h") ! videoconvert ! \
      "$(raw $in "$w" "$h")" ! filesink location=src-$in.yuv
  done
  for in in NV12_64Z32 NV12_16L32S NV12_4L4 NV12_32L32 NV12_8L128 NV12 NV21 I420 YV12; do
    for out in NV12 NV21 I420 YV12 RGB16; do
      what="$in to $out at $size"
      for threads in 1 3; do
        launch filesrc location=src-$in.yuv ! $(parse $in "$w" "$h") ! \
          quillonconvert n-threads=$threads ! "$(raw $out "$w" "$h")" ! filesink location=q$threads.yuv
      done
      cmp -s q1.yuv q3.yuv || fail "$what: 1 and 3 threads differ"
      [ -s q1.yuv ] || fail "$what: no output"
      if [ $out != RGB16 ] && [ "$size" != 853x481 ]; then
        launch filesrc location=src-$in.yuv ! $(parse $in "$w" "$h") ! \
          videoconvert ! "$(raw $out "$w" "$h")" ! filesink location=v.yuv
        cmp -s q1.yuv v.yuv || fail "$what: not videoconvert's bytes"
      fi
    done
  done
  echo "ok: every pair at $size"
done

# Into a sink that takes several formats, and on to one that converts.
launch videotestsrc num-buffers=2 ! "$(raw NV12_64Z32 1280 720)" ! quillonconvert ! videoconvert ! \
  fakesink
echo "ok: a tiled source to a converting sink"

# A short buffer is an error of the element and of the pipeline. The sink
# does not preroll: when the element's error and the source's that follows
# it both arrive while a sink prerolls, gst-launch-1.0 1.22 now and then
# never exits (about 1 run in 30 here, and as often with GStreamer's own
# identity error-after=1 in place of the element).
if gst-launch-1.0 -q filesrc location=src-NV12_64Z32.yuv blocksize=4096 ! \
    "$(raw NV12_64Z32 853 481)" ! quillonconvert ! fakesink async=false >short.log 2>&1; then
  fail "a short buffer went through"
fi
grep -q "quillonconvert.*does not hold the 853x481 NV12_64Z32 frame" short.log ||
  { cat short.log >&2; fail "no element error for a short buffer"; }
echo "ok: a short buffer fails"

# Downstream takes nothing the element writes: the pipeline is not linked.
if gst-launch-1.0 -q videotestsrc num-buffers=1 ! "$(raw NV12_64Z32 64 32)" ! quillonconvert ! \
    video/x-raw,format=GRAY8 ! fakesink >caps.log 2>&1; then
  fail "GRAY8 was negotiated"
fi
echo "ok: caps that cannot be served fail"
