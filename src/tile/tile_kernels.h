// Tile kernels: moving the rows of one 64 x 32 macro-tile (rows 64 bytes
// apart) to their place in a linear plane.
#ifndef QUILLON_TILE_TILE_KERNELS_H
#define QUILLON_TILE_TILE_KERNELS_H

#include <stdint.h>

namespace quillon {

constexpr int kTileRowBytes = 64;

// How far past a tile row's place in the plane the NEON tile kernels ask
// for the destination lines to come in: two tile columns, where the walk
// arrives four tiles later. They ask for the line that holds the last byte
// there; the columns in between asked for the others, so one request a row
// covers a row that straddles two lines. A prefetch is a hint that never
// faults, so near the plane's end it may name lines past it.
constexpr int kPrefetchAhead = 2 * kTileRowBytes;

// The same distance for the x86 tile kernels: one tile column, the next
// tile the walk visits in that tile row or the third after it. On a Zen 4
// core, a bare 1920 x 1080 de-tiling loop with the source requests below
// measured warm 1.06x a memcpy with one column and 1.10-1.13x with two
// (three: 1.17x), cold alike within noise.
constexpr int kLinePrefetchAhead = kTileRowBytes;

// How far ahead of each tile row the x86 tile kernels ask for the source:
// the walk reads tiles in stored order, so this is the same row two tiles
// on. The hardware prefetchers lose a tiled plane at every page: cold, the
// bare loop took 1.22x a memcpy without the request and 1.08x with it, and
// the AVX-512 level's converters at 1920 x 1080 went from 1.12-1.17x to
// 1.07-1.11x (medians of twelve alternated runs; warm unchanged within
// noise). 1 and 2 KiB ahead measured slower than 3 to 6 KiB, 8 KiB no
// better. Near the plane's end it names lines past it, which a hint may.
constexpr int kSourcePrefetchAhead = 2 * 2048;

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
