#include "dispatch/converters.h"
#include "dispatch/geometry.h"
#include "rgb/standard_table.h"
#include "rgb/tile_block.h"

namespace quillon {

namespace {
constexpr int64_t kTileWidth = 64;
constexpr int64_t kTileRows = 32;
constexpr int64_t kTileBytes = kTileWidth * kTileRows;
// The chroma plane starts on a block of four tiles.
constexpr int64_t kPlaneAlignment = 4 * kTileBytes;

// How far ahead of the conversion the source tiles are fetched: far enough
// to cover a memory access, near enough that they are still cached when
// their turn comes.
constexpr int64_t kPrefetchTiles = 2;

int64_t minInt64(int64_t a, int64_t b) { return a < b ? a : b; }

// A hint only: it reads nothing the walk would not read, and a prefetch of
// memory that is not there does not fault.
void prefetch(const uint8_t* p, int64_t bytes) {
    for (int64_t at = 0; at < bytes; at += 64) __builtin_prefetch(p + at, 0, 3);
}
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
        !withinLimit(2 * W * H)) {
        return kRefused;
    }

    // Ordinary stores, whatever the size: a tile writes 128 bytes to each
    // of 32 rows, and streamed that way 1920 x 1080 took 1.5x as long warm
    // and no less cold.
    const Kernels kt = forClipTable(k, clipTable);
    const size_t pitch = static_cast<size_t>(2 * W);
    const auto lumaAt = [&](int64_t c, int64_t r) {
        return src.buffer + kTileBytes * tileNumber(c, r, tilesPerRow, lumaTileRows);
    };
    // An even luma tile row takes the upper half of its chroma tiles.
    const auto chromaAt = [&](int64_t c, int64_t r) {
        return src.buffer + chromaPlane +
               kTileBytes * tileNumber(c, r / 2, tilesPerRow, chromaTileRows) +
               (r % 2) * (kTileBytes / 2);
    };
    for (int64_t r = 0; r < lumaTileRows; ++r) {
        const size_t rows = static_cast<size_t>(minInt64(kTileRows, H - kTileRows * r));
        for (int64_t c = 0; c < columns; ++c) {
            // The stored order jumps between tile rows every two tiles, which
            // hardware prefetchers do not follow: the tiles a little ahead
            // in this walk are asked for while this one is converted.
            int64_t nc = c + kPrefetchTiles, nr = r;
            while (nc >= columns) {
                nc -= columns;
                ++nr;
            }
            if (nr < lumaTileRows) {
                prefetch(lumaAt(nc, nr), kTileBytes);
                prefetch(chromaAt(nc, nr), kTileBytes / 2);
            }
            const uint8_t* luma = lumaAt(c, r);
            const uint8_t* chroma = chromaAt(c, r);
            uint8_t* out = dst.buffer + 2 * kTileWidth * c + 2 * kTileRows * r * W;
            const size_t width = static_cast<size_t>(minInt64(kTileWidth, W - kTileWidth * c));
            traverseTileBlock(kt, &out, luma, chroma, width, rows, pitch, clipTable);
        }
    }
    return kDone;
}

}  // namespace quillon

int convertNV12Tile(ColorConvertParams src, ColorConvertParams dst, unsigned char* clipTable) {
    return quillon::convertNV12TileWith(quillon::chooseKernels(quillon::kAllLevels), src, dst,
                                        clipTable);
}
