#if defined(__aarch64__)

#include <arm_neon.h>

#include "repack/chroma_rows.h"
#include "repack/nontemporal_neon.h"
#include "repack/row_copy.h"
#include "tile/tile_kernels.h"

namespace quillon {

void copyTile_neon(const uint8_t* tile, int bytes, int rows, uint8_t* dst, int stride) {
    if (bytes != kTileRowBytes) {
        // Only the right-most tile column of a plane is cut; its rows go
        // through the row kernel.
        for (int i = 0; i < rows; ++i) {
            copyRow_neon(tile + kTileRowBytes * i, dst + i * stride, bytes);
        }
        return;
    }
    for (int i = 0; i < rows; ++i) {
        uint8_t* const row = dst + static_cast<intptr_t>(i) * stride;
        // The lines of this row two tile columns on, which the walk reaches
        // a few tiles later: asking for them now overlaps their reads from
        // memory, which an ordinary store waits for, with this copy.
        __builtin_prefetch(row + kPrefetchAhead, 1);
        __builtin_prefetch(row + kPrefetchAhead + kTileRowBytes - 1, 1);
        // One whole tile row: four 16-byte lanes in, four out.
        const uint8x16x4_t v = vld1q_u8_x4(tile + kTileRowBytes * i);
        vst1q_u8_x4(row, v);
    }
}

void splitTile_neon(const uint8_t* tile, int bytes, int rows, uint8_t* first, uint8_t* second,
                    int stride) {
    if (bytes != kTileRowBytes) {
        for (int i = 0; i < rows; ++i) {
            const int d = i * stride / 2;
            splitPairsRow_neon(tile + kTileRowBytes * i, first + d, second + d, bytes / 2);
        }
        return;
    }
    for (int i = 0; i < rows; ++i) {
        const int d = i * stride / 2;
        __builtin_prefetch(first + d + kPrefetchAhead / 2, 1);
        __builtin_prefetch(second + d + kPrefetchAhead / 2, 1);
        // The 32 pairs of a tile row: val[0] of each half holds first bytes,
        // val[1] second bytes.
        const uint8x16x2_t lo = vld2q_u8(tile + kTileRowBytes * i);
        const uint8x16x2_t hi = vld2q_u8(tile + kTileRowBytes * i + 32);
        vst1q_u8(first + d, lo.val[0]);
        vst1q_u8(first + d + 16, hi.val[0]);
        vst1q_u8(second + d, lo.val[1]);
        vst1q_u8(second + d + 16, hi.val[1]);
    }
}

void copyTileLines_neon(const uint8_t* left, const uint8_t* tile, int rows, uint8_t* dst,
                        int stride) {
    for (int i = 0; i < rows; ++i, left += kTileRowBytes, tile += kTileRowBytes) {
        uint8_t* const row = dst + static_cast<intptr_t>(i) * stride;
        const int lead = static_cast<int>(reinterpret_cast<uintptr_t>(row) & 63);
        if (lead == 0) {
            const uint8x16x4_t v = vld1q_u8_x4(tile);
            storeNonTemporal(row, v.val[0], v.val[1]);
            storeNonTemporal(row + 32, v.val[2], v.val[3]);
            continue;
        }
        uint8_t* const line = row - lead;
        if (lead % 16 != 0) {
            // A line that 16-byte pieces do not fit: the same bytes, stored
            // the ordinary way.
            copyRow_neon(left + 64 - lead, line, lead);
            copyRow_neon(tile, row, 64 - lead);
            continue;
        }
        // Four 16-byte pieces, each from one tile: the first lead / 16 from
        // the end of left's row, the rest from the start of this tile's.
        const int fromLeft = lead / 16;
        uint8x16_t piece[4];
        for (int j = 0; j < 4; ++j) {
            piece[j] = vld1q_u8(j < fromLeft ? left + 64 - lead + 16 * j : tile + 16 * j - lead);
        }
        storeNonTemporal(line, piece[0], piece[1]);
        storeNonTemporal(line + 32, piece[2], piece[3]);
    }
}

void splitTileStream_neon(const uint8_t* tile, int bytes, int rows, uint8_t* first, uint8_t* second,
                          int stride) {
    if (bytes != kTileRowBytes) {
        splitTile_neon(tile, bytes, rows, first, second, stride);
        return;
    }
    for (int i = 0; i < rows; ++i, tile += kTileRowBytes) {
        const int d = i * stride / 2;
        const uint8x16x2_t lo = vld2q_u8(tile);
        const uint8x16x2_t hi = vld2q_u8(tile + 32);
        storeNonTemporal(first + d, lo.val[0], hi.val[0]);
        storeNonTemporal(second + d, lo.val[1], hi.val[1]);
    }
}

}  // namespace quillon

#endif  // __aarch64__
