// RGB565 conversion of a frame stored in 64 x 32 macro-tiles, one tile at a
// time, with no de-tiled copy in between.
#ifndef QUILLON_RGB_TILE_BLOCK_H
#define QUILLON_RGB_TILE_BLOCK_H

#include <stddef.h>
#include <stdint.h>

#include "kernels/kernels.h"

namespace quillon {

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

// Converts `height` rows of `width` pixels of one luma tile (rows 64 bytes
// apart) with the chroma rows from `chroma` (64 bytes apart, each serving
// two luma rows) to RGB565 rows at *out, `stride` bytes apart. *out ends
// `height` rows on, also when `width` is 0.
void traverseTileBlock(const Kernels& k, uint8_t** out, const uint8_t* luma, const uint8_t* chroma,
                       size_t width, size_t height, size_t stride, const uint8_t* clipTable);

}  // namespace quillon

#endif  // QUILLON_RGB_TILE_BLOCK_H
