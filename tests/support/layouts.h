// Test-side description of the linear layouts that the repacking converters
// read and write, written from the layout rules and not from the library.
#ifndef QUILLON_TESTS_SUPPORT_LAYOUTS_H
#define QUILLON_TESTS_SUPPORT_LAYOUTS_H

#include <stddef.h>

#include <algorithm>

#include "quillon.h"

namespace qtest {

inline size_t roundUpTo(size_t v, size_t p) { return (v + p - 1) / p * p; }

// A w x h planar picture: luma rows w apart from byte 0, then the chroma
// planes. YUV420P: Cb at w * h, Cr a quarter of the luma size later, rows
// w / 2 apart. YVU420P: Cr at w * h, rows w / 2 rounded up to 16 apart, Cb
// half a stride times h later.
struct PlanarPlanes {
    size_t chromaStride;
    size_t cb;
    size_t cr;
};

inline PlanarPlanes planarPlanes(size_t w, size_t h, int format) {
    const size_t luma = w * h;
    if (format == YVU420P) {
        const size_t stride = roundUpTo(w / 2, 16);
        return {stride, luma + stride * h / 2, luma};
    }
    return {w / 2, luma, luma + luma / 4};
}

// One past the last byte of `rows` rows of `width` bytes, `stride` apart,
// from `start`; 0 for none.
inline size_t rowsEnd(size_t start, size_t stride, size_t rows, size_t width) {
    return rows > 0 && width > 0 ? start + (rows - 1) * stride + width : 0;
}

// One past the last byte of the planar picture that a converter of a
// W x H region touches: luma rows 0 to H - 1 (W bytes each, w apart) and
// chroma rows 0 to H / 2 - 1 (W / 2 bytes each) of both planes.
inline size_t planarRegionEnd(size_t w, size_t h, int format, size_t W, size_t H) {
    const PlanarPlanes p = planarPlanes(w, h, format);
    return std::max({rowsEnd(0, w, H, W), rowsEnd(p.cb, p.chromaStride, H / 2, W / 2),
                     rowsEnd(p.cr, p.chromaStride, H / 2, W / 2)});
}

// SP128M of a W x H picture: rows of `stride` bytes, a luma plane of
// `lumaRows` rows, then the chroma plane of `chromaRows` rows.
struct Sp128mGeometry {
    size_t stride;
    size_t lumaRows;
    size_t chromaRows;
    size_t size() const { return stride * (lumaRows + chromaRows); }
};

inline Sp128mGeometry sp128mGeometry(size_t W, size_t H) {
    return {roundUpTo(W, 128), roundUpTo(H, 32), roundUpTo((H + 1) / 2, 16)};
}

}  // namespace qtest

#endif  // QUILLON_TESTS_SUPPORT_LAYOUTS_H
