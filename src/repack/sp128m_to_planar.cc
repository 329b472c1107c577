#include "dispatch/converters.h"
#include "dispatch/geometry.h"
#include "repack/chroma_primitives.h"
#include "repack/frame_layouts.h"

namespace quillon {

int convertSP128MtoPWith(const Kernels& k, const ColorConvertParams& src,
                         const ColorConvertParams& dst) {
    // The source layout follows from the picture size alone; the destination
    // picture may be larger, and its rows and planes follow from its own size.
    const int64_t W = low32(src.cropWidth);
    const int64_t H = low32(src.cropHeight);
    const int64_t w = low32(dst.width);
    const int64_t h = low32(dst.height);
    if (W < 0 || H < 0 || w < 0 || h < 0) return kRefused;
    // A picture larger than the destination would be written into rows that
    // overlap each other or lie past its planes.
    if (W > w || H > h) return kRefused;
    // Any other destination code names no planar layout to write.
    if (!isPlanarFormat(dst.format)) return kRefused;

    const Sp128mLayout in = sp128mLayout(W, H);
    const PlanarLayout out = planarLayout(w, h, dst.format);
    if (!withinLimit(in.stride * (in.lumaRows + in.chromaRows)) ||
        !planarFits(out, w, h, in.chromaRows, in.pairs)) {
        return kRefused;
    }

    const StreamScope streams(k, W * H + 2 * in.chromaRows * in.pairs >= k.streamingBytes);
    const Kernels& use = streams.kernels();
    copyPlane(use, src.buffer, in.stride, dst.buffer, w, W, H);

    // A pair's first byte is Cb and its second Cr, for either planar order.
    const uint8_t* chroma = src.buffer + in.lumaRows * in.stride;
    const int width = static_cast<int>(W);
    for (int64_t r = 0; r < in.chromaRows; ++r) {
        const int64_t at = r * out.chromaStride;
        deinterleaveWith(use, chroma + r * in.stride, dst.buffer + out.cbPlane + at,
                         dst.buffer + out.crPlane + at, width);
    }
    return kDone;
}

}  // namespace quillon

int convertSP128MtoP(ColorConvertParams src, ColorConvertParams dst, unsigned char* clipTable) {
    (void)clipTable;
    return quillon::convertSP128MtoPWith(quillon::chooseKernels(quillon::kAllLevels), src, dst);
}
