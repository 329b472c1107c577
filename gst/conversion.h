// One band of a frame's conversion, on the library's frame views.
#ifndef QUILLON_GST_CONVERSION_H
#define QUILLON_GST_CONVERSION_H

#include "frame_planes.h"

namespace qgst {

// The multiple of luma rows a band of a frame in `from` starts on, so that
// bands never split a tile: a row of tiles, a pair of them for NV12_64Z32,
// a chroma row for the linear layouts.
int bandRowsOf(Format from);

// Converts luma rows [firstRow, firstRow + rows) of `in` into `out`, with the
// chroma rows they cover. firstRow is a multiple of bandRowsOf(in.format);
// rows reaches the picture's end or is a multiple of it. The planes have been
// checked by describeFrame(). Returns false if the library refuses, which
// the caps and those checks are there to prevent.
bool convertRows(const FramePlanes& in, const FramePlanes& out, int firstRow, int rows);

}  // namespace qgst

#endif  // QUILLON_GST_CONVERSION_H
