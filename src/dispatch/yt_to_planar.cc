#include "core/frame_walks.h"
#include "dispatch/converters.h"
#include "dispatch/records.h"
#include "dispatch/frame_layouts.h"
#include "frame/geometry.h"

namespace quillon {

namespace {
// The YT chroma plane starts on a 4096-byte boundary after the whole luma
// plane, and its rows, sized by the crop's whole pairs, on 64-byte ones.
constexpr int64_t kYtPlaneAlignment = 4096;
constexpr int64_t kYtRowAlignment = 64;
}  // namespace

int convertYTtoPWith(const Kernels& k, const ColorConvertParams& src,
                     const ColorConvertParams& dst) {
    const Sizes frame = sizes(src);
    const int64_t w = frame.width, h = frame.height, W = frame.cropWidth, H = frame.cropHeight;
    const int64_t alignment = dst.planeAlignment;
    if (frame.anyNegative() || !isPowerOfTwo(alignment)) return kRefused;
    // A crop larger than the picture would read rows that overlap each other
    // or lie past the luma plane.
    if (W > w || H > h) return kRefused;

    const int64_t chromaRows = H / 2;
    const int64_t pairs = W / 2;
    const int64_t srcChroma = roundUp(w * h, kYtPlaneAlignment);
    const int64_t srcChromaStride = roundUp(2 * pairs, kYtRowAlignment);
    // The destination is packed YUV420P of the crop: Cb at the luma size
    // rounded up to the alignment, Cr a quarter of the luma size after it.
    const int64_t lumaBytes = W * H;
    const int64_t cbPlane = roundUp(lumaBytes, alignment);
    const int64_t crPlane = cbPlane + lumaBytes / 4;
    if (!withinLimit(srcChroma) ||
        !withinLimit(rowsEnd(srcChroma, srcChromaStride, chromaRows, 2 * pairs)) ||
        !withinLimit(crPlane + chromaRows * pairs)) {
        return kRefused;
    }
    if (lumaBytes == 0) return kDone;
    if (missingBuffer(src, dst)) return kRefused;

    // YT stores each pair Cr first, so the first bytes go to the Cr plane.
    semiPlanarToPlanar(
        k, {src.buffer, w, W, H}, {src.buffer + srcChroma, srcChromaStride, 2 * pairs, chromaRows},
        {dst.buffer, W, W, H}, {dst.buffer + crPlane, pairs, pairs, chromaRows},
        {dst.buffer + cbPlane, pairs, pairs, chromaRows}, lumaBytes + 2 * chromaRows * pairs);
    return kDone;
}

}  // namespace quillon

int convertYTtoP(ColorConvertParams src, ColorConvertParams dst, unsigned char* clipTable) {
    (void)clipTable;
    return quillon::convertYTtoPWith(quillon::chooseKernels(quillon::kAllLevels), src, dst);
}
