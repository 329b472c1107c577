// One band of a frame's conversion, on the library's frame views.
#ifndef QUILLON_GST_CONVERSION_H
#define QUILLON_GST_CONVERSION_H

#include "frame_planes.h"

namespace qgst {

// Luma rows per band: a pair of tile rows, which shares one row of chroma
// tiles, so bands never split a tile.
constexpr int kBandRows = 64;

// Converts luma rows [firstRow, firstRow + rows) of `in` into `out`, with the
// chroma rows they cover. firstRow is a multiple of kBandRows; rows reaches
// the picture's end or is a multiple of kBandRows. The planes have been
// checked by describeFrame(). Returns false if the library refuses, which
// the caps and those checks are there to prevent.
bool convertRows(const FramePlanes& in, const FramePlanes& out, int firstRow, int rows);

}  // namespace qgst

#endif  // QUILLON_GST_CONVERSION_H
