// The bytes each route may touch, worked out from its arguments alone as the
// layouts and the status contract describe them, and whether the route must
// refuse the request. The fuzz targets size their guarded buffers from these
// extents and the tests gather their refusals through them, so that both hold
// the library to one description.
#ifndef QUILLON_TESTS_SUPPORT_EXTENTS_H
#define QUILLON_TESTS_SUPPORT_EXTENTS_H

#include <stdint.h>

#include "quillon.h"

namespace qtest {

// The whole-frame routes, and the one `convert` takes for a pair of codes.
enum class Route {
    kPtoSP,
    kPtoSP128M,
    kSP128MtoP,
    kYTtoP,
    kSP128MtoRGB,
    kNV12TileToRGB,
    kDetile,  // convert's route for a tiled source that no converter takes
    kNone,    // convert serves no such pair
};

Route routeOf(int32_t sourceFormat, int32_t destinationFormat);

// One past the last byte read from the source buffer and written to the
// destination buffer; both 0 when the request must be refused.
struct FrameExtents {
    bool refused;
    int64_t source;
    int64_t destination;
    bool readsTable;  // whether clipTable is read
};

FrameExtents frameExtents(Route route, const ColorConvertParams& src,
                          const ColorConvertParams& dst);

// Whether a request of these extents must be refused given its buffers and
// table: as the extents say, or for a null buffer it would read or write, or
// a null table it would read.
bool refusedWith(const FrameExtents& e, const ColorConvertParams& src,
                 const ColorConvertParams& dst, const unsigned char* clipTable);

// One past the last byte that a reader of the first `rows` rows of a plane
// of `width` bytes per row, stored in macro-tiles with `storedRows` rows,
// needs; worked out without walking the tiles, for planes of any size.
int64_t tiledReadExtent(int64_t width, int64_t storedRows, int64_t rows);

// The row primitives: bytes read from each source and written to each
// destination, in argument order; unused entries are 0.
struct RowExtents {
    bool refused;
    int64_t in[2];
    int64_t out[2];
};

RowExtents interleaveExtents(int n, int format);
RowExtents interleaveByLineExtents(int n);
RowExtents deinterleaveExtents(int n);

// The RGB565 row and tile routines, which refuse nothing: in[0] is luma,
// in[1] chroma, out[0] the pixels at *out.
RowExtents rgbRowExtents(unsigned long count);
RowExtents tileBlockExtents(unsigned long blockWidth, unsigned long blockHeight,
                            unsigned long stride);

}  // namespace qtest

#endif  // QUILLON_TESTS_SUPPORT_EXTENTS_H
