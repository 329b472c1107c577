#include "core/frame_walks.h"
#include "dispatch/converters.h"
#include "dispatch/records.h"
#include "frame/geometry.h"

namespace quillon {

namespace {
constexpr int64_t kStrideAlignment = 128;
constexpr int64_t kLumaRowAlignment = 32;
}  // namespace

int convertSP128MtoRGBWith(const Kernels& k, const ColorConvertParams& src,
                           const ColorConvertParams& dst, unsigned char* clipTable) {
    // A pair serves an even and an odd column; a region starting on an odd
    // column would pair pixels with their neighbours' chroma.
    if (src.cropLeft % 2 != 0) return kRefused;
    if (src.cropWidth != dst.cropWidth || src.cropHeight != dst.cropHeight) return kRefused;
    // The crop size is read whole, so high bits are not silently dropped.
    if (src.cropWidth >= uint64_t{kExtentLimit} || src.cropHeight >= uint64_t{kExtentLimit}) {
        return kRefused;
    }
    const int64_t W = static_cast<int64_t>(src.cropWidth);
    const int64_t H = static_cast<int64_t>(src.cropHeight);
    if (W == 0 || H == 0) return kDone;

    // The stride and the luma plane's rows come from the low 32 bits of the
    // whole frame's size; rounding done in 64 bits turns a value that would
    // wrap in 32 bits into one the limit refuses.
    const int64_t stride = roundUp(static_cast<uint32_t>(src.width), kStrideAlignment);
    const int64_t lumaRows = roundUp(static_cast<uint32_t>(src.height), kLumaRowAlignment);
    const int64_t left = low32(src.cropLeft);
    const int64_t top = low32(src.cropTop);
    const int64_t pitch = low32(dst.width);
    const int64_t dstLeft = low32(dst.cropLeft);
    const int64_t dstTop = low32(dst.cropTop);
    if (!withinLimit(stride) || !withinLimit(lumaRows) || left < 0 || top < 0 || pitch < 0 ||
        dstLeft < 0 || dstTop < 0 || missingBuffer(src, dst) || clipTable == nullptr) {
        return kRefused;
    }
    // Every operand is now below 2^31, so no product or sum below leaves
    // 64 bits before it is tested. Each row reads up to the end of its last
    // pair, one byte past an odd region's last column.
    const int64_t lastRow = top + H - 1;
    const int64_t chromaPlane = lumaRows * stride;
    const int64_t lumaEnd = lastRow * stride + left + W;
    const int64_t pixelsEnd = (dstTop + H - 1) * pitch + dstLeft + W;
    const int64_t chromaEnd = chromaPlane + lastRow / 2 * stride + left + roundUp(W, 2);
    if (!withinLimit(lumaEnd) || !withinLimit(chromaEnd) || !withinLimit(pixelsEnd) ||
        !withinLimit(2 * pixelsEnd)) {
        return kRefused;
    }

    // Each source row takes the chroma row of the pair of frame rows it
    // belongs to, whatever the parity of the region's first row.
    const SourceRows luma{src.buffer + top * stride + left, stride, W, H};
    const SourceRows pairs{src.buffer + chromaPlane + top / 2 * stride + left, stride,
                           roundUp(W, 2), (top + H + 1) / 2 - top / 2};
    const DestRows out{dst.buffer + 2 * (dstTop * pitch + dstLeft), 2 * pitch, 2 * W, H};
    semiPlanarToRgb565(k, Rgb565Rule::kCrCb, luma, pairs, top % 2 != 0, out, clipTable, 2 * W * H);
    return kDone;
}

}  // namespace quillon

int convertSP128MtoRGB(ColorConvertParams src, ColorConvertParams dst, unsigned char* clipTable) {
    return quillon::convertSP128MtoRGBWith(quillon::chooseKernels(quillon::kAllLevels), src, dst,
                                           clipTable);
}
