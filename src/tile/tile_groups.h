// Group kernels: the rows of a column of tiles 64 bytes wide, for tiled
// planes stored as rows of tiles narrower than a cache line (4, 8, 16 or 32
// bytes wide, the linear layouts decoders hand out) and for the 64-byte
// tiles of the Z-ordered layout. A group is the 64 / W tiles of W bytes by
// H rows that lie next to each other in a tile row: stored back to back, it
// is 64 * H bytes, and each of its rows is one whole 64-byte line of the
// de-tiled plane. Taking whole lines lets the destination go out a cache
// line at a time, and makes every width one kind of kernel.
#ifndef QUILLON_TILE_TILE_GROUPS_H
#define QUILLON_TILE_TILE_GROUPS_H

#include <stdint.h>

namespace quillon {

constexpr int kGroupBytes = 64;

// How a group's rows are written.
enum TileMove : int {
    kMoveCopy = 0,   // bytes as they are
    kMoveSplit = 1,  // pairs split: first bytes to one plane, second to another
    kMoveSwap = 2,   // pairs with their two bytes exchanged (Cb, Cr to Cr, Cb)
};
constexpr int kTileMoves = 3;

// The tile widths a group can hold, as indices into the kernel table.
constexpr int kGroupWidths = 5;  // 4, 8, 16, 32 and 64 bytes
constexpr int groupWidthIndex(int64_t tileWidth) {
    return tileWidth == 4    ? 0
           : tileWidth == 8  ? 1
           : tileWidth == 16 ? 2
           : tileWidth == 32 ? 3
           : tileWidth == 64 ? 4
                             : -1;
}
constexpr int groupTileWidth(int index) { return 4 << index; }

// Moves rows row .. row + rows - 1 (within 0 .. tileRows - 1) of `groups`
// whole groups stored back to back from src, each of tiles `tileRows` rows
// high. Row i of group g, its 64 bytes, goes
// - copied: to dst + i * stride + 64 g;
// - swapped: there too, each pair's bytes exchanged;
// - split: the first bytes of its 32 pairs to dst + i * stride + 32 g, the
//   second bytes to dst2 + i * stride2 + 32 g.
// Nothing outside those bytes is written.
using DetileGroupsFn = void (*)(const uint8_t* src, int64_t groups, int tileRows, int row, int rows,
                                uint8_t* dst, int64_t stride, uint8_t* dst2, int64_t stride2);

// A part of one group: bytes from .. from + bytes - 1 (from + bytes <= 64)
// of rows row .. row + rows - 1, placed as above with byte `from` first (at
// dst, or its pair at dst and dst2). For split and swap, from and bytes are
// even. The cut groups at a plane's edges and crops; always scalar.
void detileGroupPart(int move, int tileWidth, const uint8_t* group, int tileRows, int row, int rows,
                     int from, int bytes, uint8_t* dst, int64_t stride, uint8_t* dst2,
                     int64_t stride2);

// Whether the streaming group kernels stream these rows: each row a group
// writes must be a whole line (copied, swapped) or a half-line in each plane
// (split), and every row the same, or the non-temporal stores would leave
// lines part-written; other rows take the ordinary stores.
inline bool streamsWholeLines(int move, const uint8_t* dst, int64_t stride, const uint8_t* dst2,
                              int64_t stride2) {
    if (move != kMoveSplit) {
        return ((reinterpret_cast<uintptr_t>(dst) | static_cast<uint64_t>(stride)) & 63) == 0;
    }
    return ((reinterpret_cast<uintptr_t>(dst) | reinterpret_cast<uintptr_t>(dst2) |
             static_cast<uint64_t>(stride) | static_cast<uint64_t>(stride2)) &
            31) == 0;
}

// Each level's kernels are one template over the move and the tile width,
// instantiated for every pair in its own file.
#define QUILLON_DECLARE_GROUP_KERNELS(name)                                                      \
    template <int kMove, int kWidth>                                                             \
    void name(const uint8_t* src, int64_t groups, int tileRows, int row, int rows, uint8_t* dst, \
              int64_t stride, uint8_t* dst2, int64_t stride2)

QUILLON_DECLARE_GROUP_KERNELS(detileGroups_scalar);
QUILLON_DECLARE_GROUP_KERNELS(detileGroups_sse2);
QUILLON_DECLARE_GROUP_KERNELS(detileGroups_avx2);
QUILLON_DECLARE_GROUP_KERNELS(detileGroups_neon);
// The same with non-temporal stores for rows that are whole aligned lines.
QUILLON_DECLARE_GROUP_KERNELS(detileGroupsStream_sse2);
QUILLON_DECLARE_GROUP_KERNELS(detileGroupsStream_avx2);
QUILLON_DECLARE_GROUP_KERNELS(detileGroupsStream_neon);

// Puts a level's kernels, by move and width index, into a table.
#define QUILLON_FILL_GROUP_KERNELS(table, name)        \
    do {                                               \
        (table)[kMoveCopy][0] = name<kMoveCopy, 4>;    \
        (table)[kMoveCopy][1] = name<kMoveCopy, 8>;    \
        (table)[kMoveCopy][2] = name<kMoveCopy, 16>;   \
        (table)[kMoveCopy][3] = name<kMoveCopy, 32>;   \
        (table)[kMoveCopy][4] = name<kMoveCopy, 64>;   \
        (table)[kMoveSplit][0] = name<kMoveSplit, 4>;  \
        (table)[kMoveSplit][1] = name<kMoveSplit, 8>;  \
        (table)[kMoveSplit][2] = name<kMoveSplit, 16>; \
        (table)[kMoveSplit][3] = name<kMoveSplit, 32>; \
        (table)[kMoveSplit][4] = name<kMoveSplit, 64>; \
        (table)[kMoveSwap][0] = name<kMoveSwap, 4>;    \
        (table)[kMoveSwap][1] = name<kMoveSwap, 8>;    \
        (table)[kMoveSwap][2] = name<kMoveSwap, 16>;   \
        (table)[kMoveSwap][3] = name<kMoveSwap, 32>;   \
        (table)[kMoveSwap][4] = name<kMoveSwap, 64>;   \
    } while (0)

// Instantiates a level's template for every move and width, in its file.
#define QUILLON_INSTANTIATE_GROUP_KERNELS(name)                    \
    template void name<kMoveCopy, 4>(QUILLON_GROUP_KERNEL_ARGS);   \
    template void name<kMoveCopy, 8>(QUILLON_GROUP_KERNEL_ARGS);   \
    template void name<kMoveCopy, 16>(QUILLON_GROUP_KERNEL_ARGS);  \
    template void name<kMoveCopy, 32>(QUILLON_GROUP_KERNEL_ARGS);  \
    template void name<kMoveCopy, 64>(QUILLON_GROUP_KERNEL_ARGS);  \
    template void name<kMoveSplit, 4>(QUILLON_GROUP_KERNEL_ARGS);  \
    template void name<kMoveSplit, 8>(QUILLON_GROUP_KERNEL_ARGS);  \
    template void name<kMoveSplit, 16>(QUILLON_GROUP_KERNEL_ARGS); \
    template void name<kMoveSplit, 32>(QUILLON_GROUP_KERNEL_ARGS); \
    template void name<kMoveSplit, 64>(QUILLON_GROUP_KERNEL_ARGS); \
    template void name<kMoveSwap, 4>(QUILLON_GROUP_KERNEL_ARGS);   \
    template void name<kMoveSwap, 8>(QUILLON_GROUP_KERNEL_ARGS);   \
    template void name<kMoveSwap, 16>(QUILLON_GROUP_KERNEL_ARGS);  \
    template void name<kMoveSwap, 32>(QUILLON_GROUP_KERNEL_ARGS);  \
    template void name<kMoveSwap, 64>(QUILLON_GROUP_KERNEL_ARGS)
#define QUILLON_GROUP_KERNEL_ARGS \
    const uint8_t*, int64_t, int, int, int, uint8_t*, int64_t, uint8_t*, int64_t

}  // namespace quillon

#endif  // QUILLON_TILE_TILE_GROUPS_H
