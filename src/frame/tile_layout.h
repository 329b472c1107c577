// The 64 x 32 macro-tile layout: the size of a tile and where each tile of a
// plane is stored.
#ifndef QUILLON_FRAME_TILE_LAYOUT_H
#define QUILLON_FRAME_TILE_LAYOUT_H

#include <stdint.h>

namespace quillon {

// How the tiles of a plane are stored: in rows of tiles left to right, top
// to bottom (the linear layouts), or in the 64 x 32 Z order below.
enum class TileOrder : int32_t {
    kZ64x32 = 0,
    kLinear = 1,
};

// The tiles of one plane: their width in bytes and their height in rows.
struct TileShape {
    TileOrder order;
    int32_t width;
    int32_t rows;
};

constexpr TileShape kZTiles{TileOrder::kZ64x32, 64, 32};

constexpr int64_t kTileWidth = 64;
constexpr int64_t kTileRows = 32;
constexpr int64_t kTileBytes = kTileWidth * kTileRows;

// Stored position of tile (x, y) in a plane of `tilesPerRow` tiles per row
// (even) and `tileRows` rows: the tile lies at byte 2048 * number.
//
// Tile rows are stored in pairs, two columns at a time in blocks of four
// tiles whose order alternates between starting in the upper and in the
// lower row; an unpaired last row follows, left to right.
inline uint64_t tileNumber(uint64_t x, uint64_t y, uint64_t tilesPerRow, uint64_t tileRows) {
    // Every four columns of a pair of rows take eight numbers: the upper
    // row's four tiles get numbers 0, 1, 6 and 7 of them, the lower row's
    // numbers 2 to 5. (x & ~3) + x is eight for each group of four columns
    // left of x, plus x's place within its own group.
    const uint64_t group = ~uint64_t{3};
    if (y % 2 == 1) return (x & group) + x + 2 + (y - 1) * tilesPerRow;
    if (tileRows % 2 == 1 && y == tileRows - 1) return x + y * tilesPerRow;
    return ((x + 2) & group) + x + y * tilesPerRow;
}

}  // namespace quillon

#endif  // QUILLON_FRAME_TILE_LAYOUT_H
