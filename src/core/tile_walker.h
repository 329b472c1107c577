// De-tiling of one plane stored in 64 x 32 macro-tiles.
//
// A tile is 32 rows of 64 bytes (2048 bytes). Tile rows are stored in pairs:
// the pair's tiles are grouped two columns at a time into 8192-byte blocks
// whose order alternates between starting in the upper and in the lower row
// (a Z pattern), and when the plane has an odd number of tile rows the last
// one follows the pairs, stored left to right. Every stored tile row holds an
// even number of tiles, so a plane of M tile columns stores M rounded up to
// even.
#ifndef QUILLON_TILE_TILE_WALKER_H
#define QUILLON_TILE_TILE_WALKER_H

#include <stdint.h>

#include "frame/frame_view.h"
#include "kernels/kernels.h"

namespace quillon {

// Where the rows of a de-tiled plane go. Copied, byte x of plane row y lands
// at first + y * stride + x. Split, the plane holds pairs: pair x of row y
// gives its first byte to first + (y * stride) / 2 + x and its second byte to
// second + (y * stride) / 2 + x. Split planes of their own stride S take a
// stride of 2 S; packed planes split from rows of an odd width W take W, and
// their rows then lie alternately floor and ceil of W / 2 bytes apart.
// `secondStride`, when not 0, places the second plane's rows by their own
// stride instead: row y at second + (y * secondStride) / 2.
struct DetileTarget {
    uint8_t* first;
    uint8_t* second;
    int64_t stride;
    bool split;
    int64_t secondStride = 0;
    // Copied pairs go out with their two bytes exchanged (NV12 to NV21).
    bool swap = false;
};

// The target from its row `row` on: where that row lands becomes its start.
DetileTarget targetFromRow(const DetileTarget& to, int64_t row);

// How scan() writes a tile's rows.
enum TileScanMode : int {
    kScanCopy = 0,           // bytes as they are (luma, or semi-planar chroma)
    kScanSplit = 6,          // pairs split: first bytes to the first plane
    kScanSplitSwapped = 10,  // pairs split: first bytes to the second plane
};

// Bytes of a plane of `rows` rows of `width` bytes stored in macro-tiles.
int64_t tiledPlaneBytes(int64_t width, int64_t rows);

// Stored tiles per tile row of a plane of `width` bytes per row: its tile
// columns rounded up to even.
int64_t storedTilesPerRow(int64_t width);

// Moves `rows` rows of `bytes` bytes of one tile (rows 64 bytes apart) to
// the target, where the tile's first byte would lie at `offset` (y * stride
// + x, with y and x even) in the unsplit plane.
void scanTile(const Kernels& k, const uint8_t* tile, int bytes, int rows, const DetileTarget& to,
              int64_t offset);

// Copies `rows` rows of `bytesPerRow` bytes of one tile (rows 64 bytes apart)
// to the linear plane at `offset`, rows `stride` apart. With a split mode the
// tile holds pairs and `offset` is where the tile would lie unsplit: its two
// components go to two planes of (planeHeight * stride) / 2 bytes each,
// rows (y * stride) / 2 from the plane's start.
void scan(const Kernels& k, const uint8_t* tile, int bytesPerRow, int rows, uint8_t* linear,
          int offset, int stride, int planeHeight, int mode);

// Moves plane rows firstRow to firstRow + rows - 1 (firstRow a multiple of
// 32), `width` bytes of each, from the tiles of `src` to the same rows of the
// target, reading only the tiles that hold them, in stored order. The stored
// tile counts of `src` must cover those rows and bytes. With `stream` a
// copied plane goes out through the streaming kernels of `k`, in whole cache
// lines where its rows allow; the caller finishes the streams.
void detileRows(const Kernels& k, const TiledPlane& src, int64_t width, int64_t firstRow,
                int64_t rows, const DetileTarget& to, bool stream);

// Moves rows firstRow .. firstRow + rows - 1 and bytes firstByte .. firstByte
// + width - 1 of a tiled plane of any tile shape and order to the target,
// plane byte (firstByte, firstRow) landing at its start: any rows, any
// bytes (even ones for pairs), reading the tiles that hold them in stored
// order within each tile row, a column of tiles 64 bytes wide at a time.
// The target is copied, swapped or split as it says; a split target places
// each plane's rows by its own stride (stride / 2, and secondStride / 2 when
// not 0), which must be even. The caller has chosen streaming kernels or
// not, and finishes the streams.
void detileRect(const Kernels& k, const TiledPlane& src, int64_t firstByte, int64_t width,
                int64_t firstRow, int64_t rows, const DetileTarget& to);

// Copies the first `rows` rows of a tiled plane of `width` bytes per row into
// a linear plane of stride `width`, reading the tiles once in stored order.
// `storedRows` (at least `rows`) is the height the plane was tiled with: it
// decides which tile row, if any, is the unpaired last one. With `stream`
// the plane goes out through the streaming kernels of `k`, in whole cache
// lines where its rows allow; the caller finishes the streams.
void putInPlace(const Kernels& k, int width, int storedRows, int rows, const uint8_t* tiled,
                uint8_t* linear, int mode, bool stream = false);

}  // namespace quillon

#endif  // QUILLON_TILE_TILE_WALKER_H
