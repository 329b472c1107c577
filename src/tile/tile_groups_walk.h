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
template <typename Level, int kMove, int kWidth, bool kStream>
void moveGroupsWith(const uint8_t* src, int64_t groups, int tileRows, int row, int rows,
                    uint8_t* dst, int64_t stride, uint8_t* dst2, int64_t stride2) {
    using Row = typename Level::Row;
    using G = typename Level::template Gather<kMove, kWidth>;
    constexpr int kBlock = G::kBlockRows;
    constexpr bool kSplit = kMove == kMoveSplit;
    constexpr int64_t kOutBytes = kSplit ? kGroupBytes / 2 : kGroupBytes;
    const int64_t groupBytes = int64_t{kGroupBytes} * tileRows;
    for (int64_t g = 0; g < groups; ++g) {
        const uint8_t* const group = src + g * groupBytes;
        uint8_t* const out = dst + g * kOutBytes;
        uint8_t* const out2 = kSplit ? dst2 + g * kOutBytes : nullptr;
        int i = 0;
        for (; i + kBlock <= rows; i += kBlock) {
            Row r[kBlock];
            G::block(group, tileRows, row + i, r);
            for (int b = 0; b < kBlock; ++b) {
                // A line of the group's bytes in stored order for each row
                // moved, as far ahead as the tile kernels ask.
                __builtin_prefetch(group + kGroupBytes * (row + i + b) + kSourcePrefetchAhead);
                Level::template put<kMove, kWidth, kStream>(
                    r[b], out + (i + b) * stride, kSplit ? out2 + (i + b) * stride2 : nullptr);
            }
        }
        for (; i < rows; ++i) {
            Row r;
            G::one(group, tileRows, row + i, &r);
            Level::template put<kMove, kWidth, kStream>(r, out + i * stride,
                                                        kSplit ? out2 + i * stride2 : nullptr);
        }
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
