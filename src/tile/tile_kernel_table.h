// The tile family's part of the kernel table, and how a set of levels
// fills it.
#ifndef QUILLON_TILE_TILE_KERNEL_TABLE_H
#define QUILLON_TILE_TILE_KERNEL_TABLE_H

#include "cpu/levels.h"
#include "cpu/stream_fence.h"
#include "tile/tile_groups.h"
#include "tile/tile_kernels.h"

namespace quillon {

struct TileKernels {
    CopyTileFn copyTile;
    SplitTileFn splitTile;
    // De-tiled planes stream through copyTileLines, which writes whole lines
    // across neighbouring tiles, and splitTileStream; a level without them
    // keeps kernels with ordinary stores here.
    CopyTileLinesFn copyTileLines;
    SplitTileFn splitTileStream;
    // Columns of tiles narrower than a line (and the 64-byte tiles of the Z
    // order, for swapped pairs), by move and width index; the streaming ones
    // write each group row as one aligned line where the rows allow.
    DetileGroupsFn detileGroups[kTileMoves][kGroupWidths];
    DetileGroupsFn detileGroupsStream[kTileMoves][kGroupWidths];
};

// As initRepackKernels: the scalar kernels, then each level in `levels`,
// with `fence` set wherever a streaming kernel goes in.
constexpr void initTileKernels(TileKernels& k, FinishStreamsFn& fence, unsigned levels) {
    k.copyTile = copyTile_scalar;
    k.splitTile = splitTile_scalar;
    k.copyTileLines = copyTileLines_scalar;
    k.splitTileStream = splitTile_scalar;
    QUILLON_FILL_GROUP_KERNELS(k.detileGroups, detileGroups_scalar);
    QUILLON_FILL_GROUP_KERNELS(k.detileGroupsStream, detileGroups_scalar);
#if defined(__aarch64__)
    if (levels & kLevelNeon) {
        k.copyTile = copyTile_neon;
        k.splitTile = splitTile_neon;
        // No fence after STNP for ordinary ordering: see initRepackKernels.
        k.copyTileLines = copyTileLines_neon;
        k.splitTileStream = splitTileStream_neon;
        QUILLON_FILL_GROUP_KERNELS(k.detileGroups, detileGroups_neon);
        QUILLON_FILL_GROUP_KERNELS(k.detileGroupsStream, detileGroupsStream_neon);
        fence = finishStreams_scalar;
    }
#elif defined(__x86_64__)
    if (levels & kLevelSse2) {
        k.copyTile = copyTile_sse2;
        k.splitTile = splitTile_sse2;
        k.copyTileLines = copyTileLines_sse2;
        k.splitTileStream = splitTile_sse2;
        QUILLON_FILL_GROUP_KERNELS(k.detileGroups, detileGroups_sse2);
        QUILLON_FILL_GROUP_KERNELS(k.detileGroupsStream, detileGroupsStream_sse2);
        fence = finishStreams_sse2;
    }
    if (levels & kLevelAvx2) {
        k.copyTile = copyTile_avx2;
        k.splitTile = splitTile_avx2;
        k.splitTileStream = splitTileStream_avx2;
        QUILLON_FILL_GROUP_KERNELS(k.detileGroups, detileGroups_avx2);
        QUILLON_FILL_GROUP_KERNELS(k.detileGroupsStream, detileGroupsStream_avx2);
        fence = finishStreams_sse2;
    }
#endif
    (void)fence;
    (void)levels;
}

}  // namespace quillon

#endif  // QUILLON_TILE_TILE_KERNEL_TABLE_H
