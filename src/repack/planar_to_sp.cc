#include "dispatch/converters.h"
#include "dispatch/geometry.h"
#include "repack/chroma_primitives.h"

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

    // Every plane is tightly packed: the luma is one run, and the two chroma
    // planes of `pairs` bytes each are the halves of one run of lumaBytes / 2
    // bytes (lumaBytes / 2 / 2 == lumaBytes / 4 for any size).
    const StreamScope streams(k, lumaBytes + 2 * pairs >= k.streamingBytes);
    const Kernels& use = streams.kernels();
    use.copyRow(src.buffer, dst.buffer, static_cast<int>(lumaBytes));
    return interleaveWith(use, src.buffer + lumaBytes, dst.buffer + chromaOffset,
                          static_cast<int>(lumaBytes / 2), src.format);
}

}  // namespace quillon

int convertPtoSP(ColorConvertParams src, ColorConvertParams dst, unsigned char* clipTable) {
    (void)clipTable;
    return quillon::convertPtoSPWith(quillon::chooseKernels(quillon::kAllLevels), src, dst);
}
