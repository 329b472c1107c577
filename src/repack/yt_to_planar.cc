#include "dispatch/converters.h"
#include "dispatch/geometry.h"
#include "repack/chroma_primitives.h"
#include "repack/frame_layouts.h"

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

    const StreamScope streams(k, lumaBytes + 2 * chromaRows * pairs >= k.streamingBytes);
    const Kernels& use = streams.kernels();
    copyPlane(use, src.buffer, w, dst.buffer, W, W, H);

    // YT stores each pair Cr first, so the first bytes go to the Cr plane.
    const uint8_t* chroma = src.buffer + srcChroma;
    const int width = static_cast<int>(W);
    for (int64_t r = 0; r < chromaRows; ++r) {
        const int64_t at = r * pairs;
        deinterleaveWith(use, chroma + r * srcChromaStride, dst.buffer + crPlane + at,
                         dst.buffer + cbPlane + at, width);
    }
    return kDone;
}

}  // namespace quillon

int convertYTtoP(ColorConvertParams src, ColorConvertParams dst, unsigned char* clipTable) {
    (void)clipTable;
    return quillon::convertYTtoPWith(quillon::chooseKernels(quillon::kAllLevels), src, dst);
}
