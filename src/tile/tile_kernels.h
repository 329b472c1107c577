// Tile kernels: moving the rows of one 64 x 32 macro-tile (rows 64 bytes
// apart) to their place in a linear plane.
#ifndef QUILLON_TILE_TILE_KERNELS_H
#define QUILLON_TILE_TILE_KERNELS_H

#include <stdint.h>

namespace quillon {

constexpr int kTileRowBytes = 64;

// How far past a tile row's place in the plane the vector tile kernels ask
// for the destination lines to come in: two tile columns, where the walk
// arrives four tiles later. They ask for the line that holds the last byte
// there; the columns in between asked for the others, so one request a row
// covers a row that straddles two lines. A prefetch is a hint that never
// faults, so near the plane's end it may name lines past it.
constexpr int kPrefetchAhead = 2 * kTileRowBytes;

// Copies `rows` rows of `bytes` bytes (1..64) of a tile to dst, rows `stride`
// bytes apart.
using CopyTileFn = void (*)(const uint8_t* tile, int bytes, int rows, uint8_t* dst, int stride);

// Splits the `bytes / 2` pairs of `rows` tile rows: row i's first bytes go to
// first + (i * stride) / 2 and its second bytes to second + (i * stride) / 2,
// so that an odd stride gives planar rows alternately floor and ceil of
// stride / 2 apart.
using SplitTileFn = void (*)(const uint8_t* tile, int bytes, int rows, uint8_t* first,
                             uint8_t* second, int stride);

void copyTile_scalar(const uint8_t* tile, int bytes, int rows, uint8_t* dst, int stride);
void splitTile_scalar(const uint8_t* tile, int bytes, int rows, uint8_t* first, uint8_t* second,
                      int stride);

void copyTile_neon(const uint8_t* tile, int bytes, int rows, uint8_t* dst, int stride);
void splitTile_neon(const uint8_t* tile, int bytes, int rows, uint8_t* first, uint8_t* second,
                    int stride);
void copyTile_sse2(const uint8_t* tile, int bytes, int rows, uint8_t* dst, int stride);
void splitTile_sse2(const uint8_t* tile, int bytes, int rows, uint8_t* first, uint8_t* second,
                    int stride);
void copyTile_avx2(const uint8_t* tile, int bytes, int rows, uint8_t* dst, int stride);
void splitTile_avx2(const uint8_t* tile, int bytes, int rows, uint8_t* first, uint8_t* second,
                    int stride);

// Writes whole cache lines, for streaming stores, which pay off only for
// whole lines. For each of `rows` rows, with lead = (dst + i * stride) mod 64,
// the line that starts lead bytes before row i's place gets the last lead
// bytes of row i of `left` and then the first 64 - lead bytes of row i of
// `tile`: 64 bytes from dst + i * stride - lead. `left` is the tile to the
// left in the plane; with lead 0 it is not read, and the line is the row.
using CopyTileLinesFn = void (*)(const uint8_t* left, const uint8_t* tile, int rows, uint8_t* dst,
                                 int stride);

void copyTileLines_scalar(const uint8_t* left, const uint8_t* tile, int rows, uint8_t* dst,
                          int stride);
void copyTileLines_neon(const uint8_t* left, const uint8_t* tile, int rows, uint8_t* dst,
                        int stride);
void copyTileLines_sse2(const uint8_t* left, const uint8_t* tile, int rows, uint8_t* dst,
                        int stride);

// splitTile with non-temporal stores where the rows allow.
void splitTileStream_neon(const uint8_t* tile, int bytes, int rows, uint8_t* first, uint8_t* second,
                          int stride);
void splitTileStream_avx2(const uint8_t* tile, int bytes, int rows, uint8_t* first, uint8_t* second,
                          int stride);

}  // namespace quillon

#endif  // QUILLON_TILE_TILE_KERNELS_H
