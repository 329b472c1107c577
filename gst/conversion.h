// One band of a frame's conversion, through the library's frame API.
#ifndef QUILLON_GST_CONVERSION_H
#define QUILLON_GST_CONVERSION_H

#include <stddef.h>
#include <stdint.h>

#include "frame_planes.h"

namespace qgst {

// The multiple of luma rows a band of a frame in `from` starts on, so that
// bands never split a tile: a row of tiles, a pair of them for NV12_64Z32,
// a chroma row for the linear layouts, and for an interlaced frame at least
// the four rows over which its fields' chroma rows take turns.
int bandRowsOf(Format from, bool interlaced);

// The matrix and range an RGB output of a stream of `colorimetry` and
// `height` rows is converted by: its own, an unknown matrix as GStreamer
// defaults it (BT.709 above 576 rows, BT.601 up to them), an unknown range
// as limited. False, setting nothing, for a matrix without a rule
// (hasRgbRule).
bool coloursOf(const GstVideoColorimetry& colorimetry, int height, QuillonMatrix* matrix,
               QuillonRange* range);

// A frame's rows cut into at most `threads` bands of whole units of `unit`
// rows (bandRowsOf the input), none of them empty, the last taking what is
// left. The arithmetic is 64-bit: a
// height near INT_MAX rounds up past it.
struct BandSplit {
    int bands = 0;         // 0 for a height of no rows
    int64_t bandRows = 0;  // rows of each band but the last, a multiple of the unit
};
BandSplit splitBands(int height, int threads, int unit);

// The threads n-threads=0 converts a frame on: one for every
// kYcbcrBytesPerThread bytes of a YCbCr output (a copy, bound by memory) or
// kRgbBytesPerThread of an RGB one (arithmetic on every pixel), rounded up,
// at most kAutomaticThreads and `processors`. A thread is worth waking only
// for work that takes longer than waking it.
constexpr size_t kYcbcrBytesPerThread = size_t(512) << 10;
constexpr size_t kRgbBytesPerThread = size_t(128) << 10;
constexpr int kAutomaticThreads = 8;
int automaticThreads(Format to, size_t outputBytes, int processors);

// Sets the rows of band `band` of `split` of a picture `height` rows high:
// [*firstRow, *firstRow + *rows), none empty. False, setting nothing, for a
// band that holds no rows of the picture.
bool bandOf(const BandSplit& split, int height, int band, int* firstRow, int* rows);

// Converts luma rows [firstRow, firstRow + rows) of `in` into `out`, with the
// chroma rows they cover, in the source's colours and fields. firstRow is a
// multiple of bandRowsOf(in.format, in.interlaced);
// rows reaches the picture's end or is a multiple of it. The planes have been
// checked by describeFrame(). Returns false if the library refuses, which
// the caps and those checks are there to prevent, with its status in
// *status where given (quillon_status_string says it).
bool convertRows(const FramePlanes& in, const FramePlanes& out, int firstRow, int rows,
                 int* status = nullptr);

// Converts band `band` of `split` with convertRows(). A band that holds no
// rows of the picture fails like one the library refuses, so that no part
// of a frame can go out unconverted (status QUILLON_ERROR_BAND).
bool convertBand(const FramePlanes& in, const FramePlanes& out, const BandSplit& split, int band,
                 int* status = nullptr);

}  // namespace qgst

#endif  // QUILLON_GST_CONVERSION_H
