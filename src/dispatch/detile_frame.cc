#include "core/frame_walks.h"
#include "dispatch/converters.h"
#include "dispatch/records.h"
#include "frame/geometry.h"
#include "frame/tile_layout.h"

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
    if (W == 0 || H == 0) return kDone;
    if (missingBuffer(src, dst)) return kRefused;

    // Both planes store the crop's tile columns, rounded up to even, and the
    // tile rows of their own stored rows. The destination is packed: rows
    // W bytes apart, chroma after the luma rounded up to the alignment, as
    // pairs or split into planes of (chromaRows * W) / 2 bytes whose rows
    // lie at (y * W) / 2.
    const int64_t tilesPerRow = storedTilesPerRow(W);
    const TiledPlane lumaTiled{src.buffer, tilesPerRow, (H + kTileRows - 1) / kTileRows};
    const TiledPlane chromaTiled{src.buffer + tiledChroma, tilesPerRow,
                                 (storedChromaRows + kTileRows - 1) / kTileRows};
    uint8_t* const chroma = dst.buffer + linearChroma;
    uint8_t* const secondPlane = chroma + chromaRows * W / 2;
    DetileTarget chromaTo{chroma, nullptr, W, false};
    if (dst.format == YUV420P) chromaTo = {chroma, secondPlane, W, true};
    if (dst.format == YVU420P) chromaTo = {secondPlane, chroma, W, true};
    const DetileJob luma{lumaTiled, W, 0, H, {dst.buffer, nullptr, W, false}};
    detileFrame(k, luma, {chromaTiled, W, 0, chromaRows, chromaTo}, W * (H + chromaRows));
    return kDone;
}

}  // namespace quillon
