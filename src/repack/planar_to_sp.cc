#include "dispatch/converters.h"
#include "dispatch/geometry.h"

namespace quillon {

int convertPtoSPWith(const Kernels& k, const ColorConvertParams& src,
                     const ColorConvertParams& dst) {
    const int64_t W = low32(src.cropWidth);
    const int64_t H = low32(src.cropHeight);
    const int64_t alignment = dst.planeAlignment;
    if (W < 0 || H < 0 || !isPowerOfTwo(alignment)) return kRefused;
    // Any other source layout would be read as planar and give a wrong
    // picture; refuse it before writing anything.
    if (src.format != YUV420P && src.format != YVU420P) return kRefused;

    const int64_t lumaBytes = W * H;
    const int64_t pairs = lumaBytes / 4;
    const int64_t chromaOffset = roundUp(lumaBytes, alignment);
    if (!withinLimit(lumaBytes) || !withinLimit(chromaOffset + 2 * pairs)) return kRefused;

    // Both planes are tightly packed, so each is one run.
    const uint8_t* luma = src.buffer;
    k.copyRow(luma, dst.buffer, static_cast<int>(lumaBytes));
    const uint8_t* firstPlane = luma + lumaBytes;
    const uint8_t* secondPlane = firstPlane + pairs;
    const uint8_t* cb = src.format == YUV420P ? firstPlane : secondPlane;
    const uint8_t* cr = src.format == YUV420P ? secondPlane : firstPlane;
    k.mergePairsRow(cb, cr, dst.buffer + chromaOffset, static_cast<int>(pairs));
    return kDone;
}

}  // namespace quillon

int convertPtoSP(ColorConvertParams src, ColorConvertParams dst, unsigned char* clipTable) {
    (void)clipTable;
    return quillon::convertPtoSPWith(quillon::chooseKernels(quillon::kAllLevels), src, dst);
}
