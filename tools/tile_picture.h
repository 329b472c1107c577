// A picture of the NV12Tile layout of a picture size: the tile grid of each
// plane with every tile's stored number, drawn from the library's own tile
// numbers.
#ifndef QUILLON_TOOLS_TILE_PICTURE_H
#define QUILLON_TOOLS_TILE_PICTURE_H

#include <stdint.h>

#include <memory>
#include <vector>

#include "layouts.h"

namespace tool {

// One pixel per byte of the tiled buffer, the luma plane above the CbCr
// plane: tile rows stored as a pair share a hue (blue and green in turn, the
// lower row darker), a last unpaired row is orange, a stored column outside
// the plane is grey, and bytes outside the picture are shaded. A thick line
// frames each 8192-byte block of four tiles, a thin red line follows the
// stored order between neighbouring tiles, and each tile carries its
// number.
//
// The picture is drawn a band of 32 rows at a time, so that its memory
// follows its width: a picture of the largest frames is gigabytes whole.
class TilePictureRows {
public:
    explicit TilePictureRows(Size picture);
    ~TilePictureRows();

    int64_t width = 0, height = 0;
    // Row y (from 0 to height - 1, best in order) as RGB565, low byte first.
    void row(int64_t y, uint8_t* rgb565);

private:
    struct Bands;
    Size picture_;
    int64_t lumaRows_ = 0, chromaTop_ = 0;
    std::unique_ptr<Bands> bands_;
};

// The colours of the tile backgrounds, for tests and the legend.
constexpr uint16_t kTilePairUpper[2] = {0xa6bf, 0xa7f4};  // blue, green
constexpr uint16_t kTilePairLower[2] = {0x6d9f, 0x6eed};
constexpr uint16_t kTileUnpaired = 0xfdb0;                // orange
constexpr uint16_t kTileOutside = 0xc618;                 // grey

}  // namespace tool

#endif  // QUILLON_TOOLS_TILE_PICTURE_H
