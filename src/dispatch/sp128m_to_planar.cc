#include "core/frame_walks.h"
#include "dispatch/converters.h"
#include "dispatch/records.h"
#include "dispatch/frame_layouts.h"
#include "frame/geometry.h"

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
    if (W == 0 || H == 0) return kDone;
    if (missingBuffer(src, dst)) return kRefused;

    // A pair's first byte is Cb and its second Cr, for either planar order.
    const int64_t pairs = in.pairs, rows = in.chromaRows;
    semiPlanarToPlanar(
        k, {src.buffer, in.stride, W, H},
        {src.buffer + in.lumaRows * in.stride, in.stride, 2 * pairs, rows}, {dst.buffer, w, W, H},
        {dst.buffer + out.cbPlane, out.chromaStride, pairs, rows},
        {dst.buffer + out.crPlane, out.chromaStride, pairs, rows}, W * H + 2 * rows * pairs);
    return kDone;
}

}  // namespace quillon

int convertSP128MtoP(ColorConvertParams src, ColorConvertParams dst, unsigned char* clipTable) {
    (void)clipTable;
    return quillon::convertSP128MtoPWith(quillon::chooseKernels(quillon::kAllLevels), src, dst);
}
