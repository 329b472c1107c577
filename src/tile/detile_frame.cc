#include "dispatch/converters.h"
#include "dispatch/geometry.h"
#include "tile/tile_walker.h"

namespace quillon {

namespace {
// The tiled chroma plane starts on an 8192-byte block boundary after the
// tiles of the whole source picture.
constexpr int64_t kTiledPlaneAlignment = 8192;
}  // namespace

int convertTiledToLinear(const Kernels& k, const ColorConvertParams& src,
                         const ColorConvertParams& dst) {
    const Sizes frame = sizes(src);
    const int64_t w = frame.width, h = frame.height, W = frame.cropWidth, H = frame.cropHeight;
    const int64_t alignment = dst.planeAlignment;
    if (frame.anyNegative() || !isPowerOfTwo(alignment)) return kRefused;

    // The stored chroma plane has a row for every pair of luma rows, the last
    // one of an odd height included, and its tile rows are paired by that
    // count. Only the rows that have both luma rows in the crop are copied.
    const int64_t chromaRows = H / 2;
    const int64_t storedChromaRows = (H + 1) / 2;
    const int64_t tiledChroma = roundUp(w * h, kTiledPlaneAlignment);
    const int64_t linearChroma = roundUp(W * H, alignment);
    const int64_t lumaTiles = tiledPlaneBytes(W, H);
    if (!withinLimit(tiledChroma + tiledPlaneBytes(W, storedChromaRows)) ||
        !withinLimit(lumaTiles) || !withinLimit(linearChroma + W * chromaRows)) {
        return kRefused;
    }
    // A chroma plane that starts inside the luma tiles describes no tiled
    // frame: typically the picture's height was given where the buffer's,
    // rounded up to whole tile rows, was meant. Copying would succeed and
    // quietly give wrong chroma, so the request is refused instead.
    if (tiledChroma < lumaTiles) return kRefused;

    int mode = kScanCopy;
    if (dst.format == YUV420P) mode = kScanSplit;
    if (dst.format == YVU420P) mode = kScanSplitSwapped;

    const int width = static_cast<int>(W);
    const int rows = static_cast<int>(H);
    const StreamScope streams(k, W * (H + chromaRows) >= k.streamingBytes);
    const Kernels& use = streams.kernels();
    putInPlace(use, width, rows, rows, src.buffer, dst.buffer, kScanCopy, streams.streams());
    putInPlace(use, width, static_cast<int>(storedChromaRows), static_cast<int>(chromaRows),
               src.buffer + tiledChroma, dst.buffer + linearChroma, mode, streams.streams());
    return kDone;
}

}  // namespace quillon
