#include "core/frame_walks.h"
#include "dispatch/converters.h"
#include "frame/geometry.h"
#include "frame/tile_layout.h"

namespace quillon {

namespace {
// The chroma plane starts on a block of four tiles.
constexpr int64_t kPlaneAlignment = 4 * kTileBytes;
}  // namespace

int convertNV12TileWith(const Kernels& k, const ColorConvertParams& src,
                        const ColorConvertParams& dst, unsigned char* clipTable) {
    // A destination width that is not a multiple of 4 pixels is refused, as
    // callers of this route have always seen, although the packed picture's
    // pitch comes from the crop width.
    if (dst.width % 4 != 0 || src.cropLeft % 2 != 0) return kRefused;
    if (src.cropWidth != dst.cropWidth || src.cropHeight != dst.cropHeight) return kRefused;
    // Where the tiles of each plane start, and the output's first pixel,
    // follow from the crop size alone; no crop origin can be placed in that
    // geometry, so none is taken for another region of the picture.
    if (src.cropLeft != 0 || src.cropTop != 0 || dst.cropLeft != 0 || dst.cropTop != 0) {
        return kRefused;
    }
    if (src.cropWidth >= uint64_t{kExtentLimit} || src.cropHeight >= uint64_t{kExtentLimit}) {
        return kRefused;
    }
    const int64_t W = static_cast<int64_t>(src.cropWidth);
    const int64_t H = static_cast<int64_t>(src.cropHeight);
    if (W == 0 || H == 0) return kDone;

    // Both planes store the same even number of tiles per row; a chroma tile
    // row serves two luma tile rows.
    const int64_t columns = (W + kTileWidth - 1) / kTileWidth;
    const int64_t tilesPerRow = roundUp(columns, 2);
    const int64_t lumaTileRows = (H + kTileRows - 1) / kTileRows;
    const int64_t chromaTileRows = (lumaTileRows + 1) / 2;
    const int64_t chromaPlane = roundUp(lumaTileRows * tilesPerRow * kTileBytes, kPlaneAlignment);
    if (!withinLimit(chromaPlane + chromaTileRows * tilesPerRow * kTileBytes) ||
        !withinLimit(2 * W * H) || src.buffer == nullptr || dst.buffer == nullptr ||
        clipTable == nullptr) {
        return kRefused;
    }

    const TiledPlane luma{src.buffer, tilesPerRow, lumaTileRows};
    const TiledPlane chroma{src.buffer + chromaPlane, tilesPerRow, chromaTileRows};
    tilesToRgb565(k, luma, chroma, W, 0, H, dst.buffer, 2 * W, clipTable, 2 * W * H);
    return kDone;
}

}  // namespace quillon

int convertNV12Tile(ColorConvertParams src, ColorConvertParams dst, unsigned char* clipTable) {
    return quillon::convertNV12TileWith(quillon::chooseKernels(quillon::kAllLevels), src, dst,
                                        clipTable);
}
