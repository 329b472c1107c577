#include "core/frame_walks.h"
#include "dispatch/converters.h"
#include "dispatch/records.h"
#include "frame/geometry.h"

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
    if (lumaBytes == 0) return kDone;
    if (missingBuffer(src, dst)) return kRefused;

    // Every plane is tightly packed, so each is one run: the luma, and the
    // two chroma planes of `pairs` bytes each, the halves of the run of
    // lumaBytes / 2 bytes after the luma (lumaBytes / 2 / 2 == lumaBytes / 4
    // for any size).
    const uint8_t* const chroma = src.buffer + lumaBytes;
    const SourceRows cb{src.format == YUV420P ? chroma : chroma + pairs, pairs, pairs, 1};
    const SourceRows cr{src.format == YUV420P ? chroma + pairs : chroma, pairs, pairs, 1};
    planarToSemiPlanar(k, {src.buffer, lumaBytes, lumaBytes, 1}, cb, cr,
                       {dst.buffer, lumaBytes, lumaBytes, 1},
                       {dst.buffer + chromaOffset, 2 * pairs, 2 * pairs, 1}, lumaBytes + 2 * pairs);
    return kDone;
}

}  // namespace quillon

int convertPtoSP(ColorConvertParams src, ColorConvertParams dst, unsigned char* clipTable) {
    (void)clipTable;
    return quillon::convertPtoSPWith(quillon::chooseKernels(quillon::kAllLevels), src, dst);
}
