#include <string.h>

#include "core/frame_walks.h"
#include "dispatch/converters.h"
#include "dispatch/records.h"
#include "dispatch/frame_layouts.h"
#include "frame/geometry.h"

namespace quillon {

namespace {

// memset needs a valid pointer even for no bytes, and an empty frame may come
// with no buffer at all.
void zeroBytes(uint8_t* p, int64_t n) {
    if (n > 0) memset(p, 0, static_cast<size_t>(n));
}

}  // namespace

int convertPtoSP128MWith(const Kernels& k, const ColorConvertParams& src,
                         const ColorConvertParams& dst) {
    const Sizes frame = sizes(src);
    const int64_t w = frame.width, h = frame.height, W = frame.cropWidth, H = frame.cropHeight;
    if (frame.anyNegative()) return kRefused;
    // A crop larger than the picture would read rows that overlap each other
    // or lie past the planes.
    if (W > w || H > h) return kRefused;
    // Any other source layout would be read as planar and give a wrong
    // picture; refuse it before writing anything.
    if (!isPlanarFormat(src.format)) return kRefused;

    const Sp128mLayout out = sp128mLayout(W, H);
    const PlanarLayout in = planarLayout(w, h, src.format);
    if (!planarFits(in, w, h, out.chromaRows, out.pairs) ||
        !withinLimit(out.stride * (out.lumaRows + out.chromaPlaneRows))) {
        return kRefused;
    }
    // An empty picture has no rows, so no padding either.
    if (W == 0 || H == 0) return kDone;
    if (missingBuffer(src, dst)) return kRefused;

    // The picture goes to the top left of the padded planes, and the whole
    // frame outside it is zero, so that every byte the layout holds is set
    // and a consumer that reads whole rows or pads sees no stale memory.
    uint8_t* luma = dst.buffer;
    uint8_t* chroma = luma + out.lumaRows * out.stride;
    const int64_t pairs = out.pairs;
    planarToSemiPlanar(k, {src.buffer, w, W, H},
                       {src.buffer + in.cbPlane, in.chromaStride, pairs, out.chromaRows},
                       {src.buffer + in.crPlane, in.chromaStride, pairs, out.chromaRows},
                       {luma, out.stride, W, H}, {chroma, out.stride, 2 * pairs, out.chromaRows},
                       out.stride * (out.lumaRows + out.chromaPlaneRows));
    if (out.stride != W) {
        for (int64_t r = 0; r < H; ++r) zeroBytes(luma + r * out.stride + W, out.stride - W);
    }
    zeroBytes(luma + H * out.stride, (out.lumaRows - H) * out.stride);
    // From the end of the pairs, so that with an odd width the byte of the
    // last column, which has no pair of its own, is zero too.
    for (int64_t r = 0; r < out.chromaRows; ++r) {
        zeroBytes(chroma + r * out.stride + 2 * pairs, out.stride - 2 * pairs);
    }
    zeroBytes(chroma + out.chromaRows * out.stride,
              (out.chromaPlaneRows - out.chromaRows) * out.stride);
    return kDone;
}

}  // namespace quillon

int convertPtoSP128M(ColorConvertParams src, ColorConvertParams dst, unsigned char* clipTable) {
    (void)clipTable;
    return quillon::convertPtoSP128MWith(quillon::chooseKernels(quillon::kAllLevels), src, dst);
}
