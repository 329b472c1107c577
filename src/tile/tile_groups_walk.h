// The loop of the vector group kernels, shared by every level: only how a
// level gathers a group's rows into registers and how it writes them differ.
#ifndef QUILLON_TILE_TILE_GROUPS_WALK_H
#define QUILLON_TILE_TILE_GROUPS_WALK_H

#include <stdint.h>

#include "tile/tile_groups.h"
#include "tile/tile_kernels.h"

namespace quillon {

// Internal to each kernel file, which compiles it for its own instruction set.
namespace {

// `Level` gives `Row`, one 64-byte group row in registers; `template <int
// kMove, int kWidth> struct Gather` with `kBlockRows`, `block(group,
// tileRows, r, Row* out)`, which fills out[0 .. kBlockRows - 1] with rows r
// onwards, and `one(group, tileRows, r, Row* out)` for the rows left over;
// and `template <int kMove, int kWidth, bool kStream> static void put(const
// Row&, out, out2)`, which writes a row that Gather gave by the move.

// The tile heights of the layouts that use each width, which the kernels
// know when compiling so that a group's addresses are constants from its
// start: 4 x 4, 8 x 128, 16 x 16 and 16 x 32 (16 x 16 the chroma of MM21),
// 32 x 32, and the 64 x 32 tiles of the Z order.
template <int kWidth>
struct NativeRows {
    static constexpr int kFirst = kWidth == 4 ? 4 : kWidth == 8 ? 128 : 32;
    static constexpr int kSecond = kWidth == 16 ? 16 : kFirst;
};

// Tiles taller than this are moved in bands of this many rows, each band
// across all the groups before the next: down a whole column of 128 rows
// the destination rows span more pages than the first-level TLB holds.
// Whole columns of 8 x 128 tiles de-tiled a plane that stays in the caches
// 10-20% slower than 8 x 32 tiles did, or than the same tiles with the
// buffers in huge pages.
constexpr int kBandRows = 32;

// Rows row .. row + rows - 1 of the groups, a group at a time down its rows
// (at most a band of them when kTall). The source is asked for a line for
// each row moved: for short tiles in stored order, as far ahead as the tile
// kernels ask; for tall ones the lines of the same band of the group
// `ahead` groups on, in the order the rows read them (a line of each tile
// in turn), or past the last group the lines of the band at `next`.
template <typename Level, int kMove, int kWidth, bool kStream, int kRows, bool kTall>
void moveBand(const uint8_t* src, int64_t groups, int anyTileRows, int row, int rows, uint8_t* dst,
              int64_t stride, uint8_t* dst2, int64_t stride2, int64_t ahead, const uint8_t* next) {
    using Row = typename Level::Row;
    using G = typename Level::template Gather<kMove, kWidth>;
    constexpr int kBlock = G::kBlockRows;
    constexpr bool kSplit = kMove == kMoveSplit;
    constexpr int64_t kOutBytes = kSplit ? kGroupBytes / 2 : kGroupBytes;
    constexpr int kTiles = kGroupBytes / kWidth;
    // Streamed split rows go out two groups at a time, so that each line of
    // each plane is written whole at once rather than a group's rows later,
    // which leaves the processor writing half-lines.
    constexpr int kTogether = kStream && kSplit ? 2 : 1;
    const int tileRows = kRows != 0 ? kRows : anyTileRows;
    const int64_t groupBytes = int64_t{kGroupBytes} * tileRows;
    const int64_t tileBytes = int64_t{kWidth} * tileRows;
    for (int64_t g = 0; g < groups; g += kTogether) {
        const int64_t together = groups - g < kTogether ? groups - g : kTogether;
        const uint8_t* const group = src + g * groupBytes;
        uint8_t* const out = dst + g * kOutBytes;
        uint8_t* const out2 = kSplit ? dst2 + g * kOutBytes : nullptr;
        const uint8_t* fetch = group + int64_t{kGroupBytes} * row + kSourcePrefetchAhead;
        int tile = 0;
        if (kTall) {
            fetch = g + ahead < groups ? group + ahead * groupBytes + int64_t{row} * kWidth
                                       : next + (g + ahead - groups) * groupBytes;
        }
        int i = 0;
        for (; i + kBlock <= rows; i += kBlock) {
            for (int64_t k = 0; k < together; ++k) {
                Row r[kBlock];
                G::block(group + k * groupBytes, tileRows, row + i, r);
                for (int b = 0; b < kBlock; ++b) {
                    uint8_t* const o = out + (i + b) * stride + k * kOutBytes;
                    uint8_t* const o2 = kSplit ? out2 + (i + b) * stride2 + k * kOutBytes : nullptr;
                    if (k == 0 && !kTall) {
                        __builtin_prefetch(fetch);
                        fetch += kGroupBytes;
                    } else if (k == 0) {
                        __builtin_prefetch(fetch + tile * tileBytes);
                        if (++tile == kTiles) {
                            tile = 0;
                            fetch += kGroupBytes;
                        }
                    }
                    // The same row of the next group, which an ordinary
                    // store would otherwise wait for, as copyTile_avx2 asks
                    // for its next tile column.
                    if (!kStream) {
                        __builtin_prefetch(o + 2 * kOutBytes - 1, 1);
                        if (kSplit) __builtin_prefetch(o2 + 2 * kOutBytes - 1, 1);
                    }
                    Level::template put<kMove, kWidth, kStream>(r[b], o, o2);
                }
            }
        }
        for (; i < rows; ++i) {
            for (int64_t k = 0; k < together; ++k) {
                Row r;
                G::one(group + k * groupBytes, tileRows, row + i, &r);
                Level::template put<kMove, kWidth, kStream>(
                    r, out + i * stride + k * kOutBytes,
                    kSplit ? out2 + i * stride2 + k * kOutBytes : nullptr);
            }
        }
    }
}

template <typename Level, int kMove, int kWidth, bool kStream, int kRows>
void moveGroupsOf(const uint8_t* src, int64_t groups, int tileRows, int row, int rows, uint8_t* dst,
                  int64_t stride, uint8_t* dst2, int64_t stride2) {
    if (kRows != 0 ? kRows <= kBandRows : tileRows <= kBandRows) {
        moveBand<Level, kMove, kWidth, kStream, kRows, false>(src, groups, tileRows, row, rows, dst,
                                                              stride, dst2, stride2, 0, nullptr);
        return;
    }
    const int64_t groupBytes = int64_t{kGroupBytes} * tileRows;
    for (int b0 = 0; b0 < rows; b0 += kBandRows) {
        const int n = rows - b0 < kBandRows ? rows - b0 : kBandRows;
        // A band's rows of a group, some KiB ahead; past the last group, the
        // next band's, or after the last band those of the next tile row,
        // where the walk goes next when it passes whole tile rows.
        const int64_t ahead =
            (kSourcePrefetchAhead + int64_t{kGroupBytes} * n - 1) / (int64_t{kGroupBytes} * n);
        const uint8_t* next =
            b0 + n < rows ? src + int64_t{row + b0 + n} * kWidth : src + groups * groupBytes;
        moveBand<Level, kMove, kWidth, kStream, kRows, true>(
            src, groups, tileRows, row + b0, n, dst + b0 * stride, stride,
            dst2 == nullptr ? nullptr : dst2 + b0 * stride2, stride2, ahead, next);
    }
}

template <typename Level, int kMove, int kWidth, bool kStream>
void moveGroupsWith(const uint8_t* src, int64_t groups, int tileRows, int row, int rows,
                    uint8_t* dst, int64_t stride, uint8_t* dst2, int64_t stride2) {
    constexpr int kFirst = NativeRows<kWidth>::kFirst, kSecond = NativeRows<kWidth>::kSecond;
    if (tileRows == kFirst) {
        moveGroupsOf<Level, kMove, kWidth, kStream, kFirst>(src, groups, tileRows, row, rows, dst,
                                                            stride, dst2, stride2);
    } else if (kSecond != kFirst && tileRows == kSecond) {
        moveGroupsOf<Level, kMove, kWidth, kStream, kSecond>(src, groups, tileRows, row, rows, dst,
                                                             stride, dst2, stride2);
    } else {
        moveGroupsOf<Level, kMove, kWidth, kStream, 0>(src, groups, tileRows, row, rows, dst,
                                                       stride, dst2, stride2);
    }
}

template <typename Level, int kMove, int kWidth>
void moveGroupsStreamWith(const uint8_t* src, int64_t groups, int tileRows, int row, int rows,
                          uint8_t* dst, int64_t stride, uint8_t* dst2, int64_t stride2) {
    if (streamsWholeLines(kMove, dst, stride, dst2, stride2)) {
        moveGroupsWith<Level, kMove, kWidth, true>(src, groups, tileRows, row, rows, dst, stride,
                                                   dst2, stride2);
    } else {
        moveGroupsWith<Level, kMove, kWidth, false>(src, groups, tileRows, row, rows, dst, stride,
                                                    dst2, stride2);
    }
}

}  // namespace

}  // namespace quillon

#endif  // QUILLON_TILE_TILE_GROUPS_WALK_H
