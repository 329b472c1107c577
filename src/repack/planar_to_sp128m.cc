#include <string.h>

#include "dispatch/converters.h"
#include "dispatch/geometry.h"
#include "repack/chroma_primitives.h"
#include "repack/frame_layouts.h"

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

    // The whole frame outside the picture is zero, so that every byte the
    // layout holds is set and a consumer that reads whole rows or pads sees
    // no stale memory.
    const StreamScope streams(
        k, out.stride * (out.lumaRows + out.chromaPlaneRows) >= k.streamingBytes);
    const Kernels& use = streams.kernels();
    uint8_t* luma = dst.buffer;
    if (out.stride == W) {
        copyPlane(use, src.buffer, w, luma, out.stride, W, H);
    } else {
        for (int64_t r = 0; r < H; ++r) {
            use.copyRow(src.buffer + r * w, luma + r * out.stride, static_cast<int>(W));
            zeroBytes(luma + r * out.stride + W, out.stride - W);
        }
    }
    zeroBytes(luma + H * out.stride, (out.lumaRows - H) * out.stride);

    uint8_t* chroma = luma + out.lumaRows * out.stride;
    const int pairs = static_cast<int>(out.pairs);
    for (int64_t r = 0; r < out.chromaRows; ++r) {
        uint8_t* row = chroma + r * out.stride;
        interleaveByLineWith(use, src.buffer + in.cbPlane + r * in.chromaStride,
                             src.buffer + in.crPlane + r * in.chromaStride, row, pairs);
        // From the end of the pairs, so that with an odd width the byte of
        // the last column, which has no pair of its own, is zero too.
        zeroBytes(row + 2 * out.pairs, out.stride - 2 * out.pairs);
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
