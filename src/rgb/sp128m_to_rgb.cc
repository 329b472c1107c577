#include "dispatch/converters.h"
#include "dispatch/geometry.h"
#include "rgb/standard_table.h"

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
        dstLeft < 0 || dstTop < 0) {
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

    const StreamScope streams(k, static_cast<size_t>(2 * W * H) > k.rgb565StreamingBytes);
    const Kernels kt = forClipTable(streams.kernels(), clipTable);
    // Each source row takes the chroma row of the pair of frame rows it
    // belongs to, whatever the parity of the region's first row: an odd first
    // row is converted alone, and the rest pairs up from an even frame row.
    const auto convertRows = [&](int64_t first, int64_t rows) {
        const int64_t row = top + first;
        kt.crCbToBgr565Block(src.buffer + row * stride + left, stride,
                             src.buffer + chromaPlane + row / 2 * stride + left, stride,
                             dst.buffer + 2 * ((dstTop + first) * pitch + dstLeft), 2 * pitch,
                             static_cast<size_t>(W), static_cast<size_t>(rows), clipTable);
    };
    const int64_t alone = top % 2;
    if (alone) convertRows(0, 1);
    convertRows(alone, H - alone);
    return kDone;
}

}  // namespace quillon

int convertSP128MtoRGB(ColorConvertParams src, ColorConvertParams dst, unsigned char* clipTable) {
    return quillon::convertSP128MtoRGBWith(quillon::chooseKernels(quillon::kAllLevels), src, dst,
                                           clipTable);
}
