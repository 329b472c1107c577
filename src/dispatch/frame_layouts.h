// Geometry of the linear layouts that the repacking converters read and
// write, from a record's low-32-bit sizes. Everything is computed in 64 bits
// so that a converter can hold each extent against the limit before it forms
// any address from it.
#ifndef QUILLON_DISPATCH_FRAME_LAYOUTS_H
#define QUILLON_DISPATCH_FRAME_LAYOUTS_H

#include <stdint.h>

#include "frame/geometry.h"
#include "quillon.h"

namespace quillon {

inline bool isPlanarFormat(int32_t format) { return format == YUV420P || format == YVU420P; }

inline int64_t largerOf(int64_t a, int64_t b) { return a > b ? a : b; }

// One past the last byte of `rows` rows of `width` bytes, `stride` apart,
// from `start`; 0 when nothing is touched.
inline int64_t rowsEnd(int64_t start, int64_t stride, int64_t rows, int64_t width) {
    return rows > 0 && width > 0 ? start + (rows - 1) * stride + width : 0;
}

// SP128M of a W x H picture: luma and chroma rows share one stride padded to
// 128 bytes; the luma plane is padded to 32 rows and the chroma plane, which
// follows it directly, holds a row for every two luma rows (an odd last one
// included) padded to 16. Only rows whose two luma rows are both in the
// picture carry converted chroma.
struct Sp128mLayout {
    int64_t stride;
    int64_t lumaRows;         // rows of the padded luma plane
    int64_t chromaPlaneRows;  // rows of the padded chroma plane
    int64_t chromaRows;       // chroma rows converted
    int64_t pairs;            // pairs per converted chroma row
};

inline Sp128mLayout sp128mLayout(int64_t W, int64_t H) {
    return {roundUp(W, 128), roundUp(H, 32), roundUp((H + 1) / 2, 16), H / 2, W / 2};
}

// The chroma planes of a w x h planar picture. YVU420P pads its chroma rows to
// 16 bytes and places its second plane by that stride; YUV420P keeps its rows
// w / 2 bytes apart and places its second plane a quarter of the luma size
// after the first.
struct PlanarLayout {
    int64_t chromaStride;
    int64_t cbPlane;  // offsets from the frame's first byte
    int64_t crPlane;
};

inline PlanarLayout planarLayout(int64_t w, int64_t h, int32_t format) {
    const int64_t luma = w * h;
    if (format == YVU420P) {
        const int64_t stride = roundUp(w / 2, 16);
        return {stride, luma + stride * h / 2, luma};
    }
    return {w / 2, luma, luma + luma / 4};
}

// Whether every product and offset of a planar w x h picture whose chroma
// rows 0 to rows - 1 are touched, `width` bytes of each, stays below the
// limit.
inline bool planarFits(const PlanarLayout& p, int64_t w, int64_t h, int64_t rows, int64_t width) {
    const int64_t lastPlane = largerOf(p.cbPlane, p.crPlane);
    return withinLimit(w * h) && withinLimit(p.chromaStride * h) && withinLimit(lastPlane) &&
           withinLimit(rowsEnd(lastPlane, p.chromaStride, rows, width));
}

}  // namespace quillon

#endif  // QUILLON_DISPATCH_FRAME_LAYOUTS_H
