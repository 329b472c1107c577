// One band of a frame's conversion, on the library's frame views.
#ifndef QUILLON_GST_CONVERSION_H
#define QUILLON_GST_CONVERSION_H

#include <stdint.h>

#include "frame_planes.h"

namespace qgst {

// Luma rows per band: a pair of tile rows, which shares one row of chroma
// tiles, so bands never split a tile.
constexpr int kBandRows = 64;

// A frame's rows cut into at most `threads` bands of whole kBandRows, none
// of them empty, the last taking what is left. The arithmetic is 64-bit: a
// height near INT_MAX rounds up past it.
struct BandSplit {
    int bands = 0;         // 0 for a height of no rows
    int64_t bandRows = 0;  // rows of each band but the last, a multiple of kBandRows
};
BandSplit splitBands(int height, int threads);

// Sets the rows of band `band` of `split` of a picture `height` rows high:
// [*firstRow, *firstRow + *rows), none empty. False, setting nothing, for a
// band that holds no rows of the picture.
bool bandOf(const BandSplit& split, int height, int band, int* firstRow, int* rows);

// Converts luma rows [firstRow, firstRow + rows) of `in` into `out`, with the
// chroma rows they cover. firstRow is a multiple of kBandRows; rows reaches
// the picture's end or is a multiple of kBandRows. The planes have been
// checked by describeFrame(). Returns false if the library refuses, which
// the caps and those checks are there to prevent.
bool convertRows(const FramePlanes& in, const FramePlanes& out, int firstRow, int rows);

// Converts band `band` of `split` with convertRows(). A band that holds no
// rows of the picture fails like one the library refuses, so that no part
// of a frame can go out unconverted.
bool convertBand(const FramePlanes& in, const FramePlanes& out, const BandSplit& split, int band);

}  // namespace qgst

#endif  // QUILLON_GST_CONVERSION_H
