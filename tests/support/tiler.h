// Test-side model of the 64 x 32 macro-tile layout, written from its
// description (pairs of tile rows in 8192-byte Z-ordered blocks, an unpaired
// last row stored left to right) and not from the library's walker.
#ifndef QUILLON_TESTS_SUPPORT_TILER_H
#define QUILLON_TESTS_SUPPORT_TILER_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace qtest {

struct TilePlace {
    int column;
    int row;
};

// The tiles of a plane of `width` bytes and `rows` rows, in stored order:
// entry n is the tile stored at byte 2048 * n.
std::vector<TilePlace> storedTileOrder(int width, int rows);

// Lays out a linear plane (`rows` rows of `width` bytes, row y at y * width)
// in macro-tiles. Stored bytes outside the plane hold `fill`.
std::vector<uint8_t> tilePlane(const uint8_t* linear, int width, int rows, uint8_t fill);

// Lays out a linear plane (`rows` rows of `width` bytes, row y at y * width)
// in rows of tiles of tileWidth x tileRows bytes stored left to right, top to
// bottom, `tilesPerRow` a tile row and `tileRowCount` tile rows, as
// GStreamer's linear tile layouts (NV12_4L4, NV12_32L32, NV12_16L32S,
// NV12_8L128) store them: byte x of row y lies in tile (x / tileWidth,
// y / tileRows) at row y % tileRows, byte x % tileWidth. Stored bytes outside
// the plane hold `fill`.
std::vector<uint8_t> tileRowsPlane(const uint8_t* linear, int width, int rows, int tileWidth,
                                   int tileRows, int tilesPerRow, int tileRowCount, uint8_t fill);

// One past the last byte a reader of the first `copiedRows` rows needs, in a
// plane tiled with `storedRows` rows: the end of the last such row's bytes in
// the highest-placed tile that holds any.
size_t tiledReadEnd(int width, int storedRows, int copiedRows);

// An NV12Tile picture of width x height pixels with random content: a luma
// plane, and a chroma plane of Cb/Cr pairs with a row for every two luma rows
// (the last one of an odd height included), each also laid out in tiles.
struct TiledFrame {
    int width;
    int height;
    std::vector<uint8_t> luma;    // height rows of width bytes
    std::vector<uint8_t> chroma;  // (height + 1) / 2 rows of width bytes
    std::vector<uint8_t> tiledLuma;
    std::vector<uint8_t> tiledChroma;
};
TiledFrame makeTiledFrame(int width, int height, uint32_t seed);

// The frame as one buffer: luma tiles from byte 0, chroma tiles from
// `chromaOffset`, cut or padded (with `fill`) to `size` bytes.
std::vector<uint8_t> frameBytes(const TiledFrame& frame, size_t chromaOffset, size_t size,
                                uint8_t fill);

// Seeded pseudo-random bytes.
std::vector<uint8_t> randomBytes(size_t n, uint32_t seed);

}  // namespace qtest

#endif  // QUILLON_TESTS_SUPPORT_TILER_H
