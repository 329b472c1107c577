// A picture of a tiled layout of a picture size: the tile grid of each plane
// with every tile's stored number, drawn from the library's own tile numbers
// for the Z order.
#ifndef QUILLON_TOOLS_TILE_PICTURE_H
#define QUILLON_TOOLS_TILE_PICTURE_H

#include <stdint.h>

#include <memory>
#include <vector>

#include "layouts.h"

namespace tool {

// The luma plane above the CbCr plane, bytes outside the picture shaded, a
// thin red line following the stored order between neighbouring tiles, and
// each tile's number on it.
//
// 64 x 32 tiles in Z order, a pixel per byte: tile rows stored as a pair
// share a hue (blue and green in turn, the lower row darker), a last
// unpaired row is orange, a stored column outside the plane is grey, and a
// thick line frames each 8192-byte block of four tiles.
//
// Rows of tiles, each byte kTileScale(tile width) pixels square so that a
// tile is at least 32 pixels wide: tile rows in blue and green in turn, a
// thick line framing each, the tiles that are stored one after the other.
//
// The picture is drawn a band of tile rows at a time, so that its memory
// follows its width: a picture of the largest frames is gigabytes whole.
class TilePictureRows {
public:
    TilePictureRows(int layout, Size picture);
    ~TilePictureRows();

    int64_t width = 0, height = 0;
    // Row y (from 0 to height - 1, best in order) as RGB565, low byte first.
    void row(int64_t y, uint8_t* rgb565);

private:
    struct Bands;
    Size picture_;
    Tiles luma_, chroma_;
    int64_t scale_ = 1;
    int64_t lumaRows_ = 0, chromaTop_ = 0;
    std::unique_ptr<Bands> bands_;
};

// Pixels a side for each byte of a plane of rows of tiles this wide.
constexpr int64_t kTileScale(int64_t tileWidth) { return tileWidth >= 32 ? 1 : (32 + tileWidth - 1) / tileWidth; }

// The colours of the tile backgrounds, for tests and the legend.
constexpr uint16_t kTilePairUpper[2] = {0xa6bf, 0xa7f4};  // blue, green; also rows of tiles
constexpr uint16_t kTilePairLower[2] = {0x6d9f, 0x6eed};
constexpr uint16_t kTileUnpaired = 0xfdb0;                // orange
constexpr uint16_t kTileOutside = 0xc618;                 // grey

}  // namespace tool

#endif  // QUILLON_TOOLS_TILE_PICTURE_H
