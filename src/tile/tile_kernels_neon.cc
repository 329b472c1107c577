#if defined(__aarch64__)

#include <arm_neon.h>

#include "repack/chroma_rows.h"
#include "repack/nontemporal_neon.h"
#include "repack/row_copy.h"
#include "tile/tile_kernels.h"
#include "tile/tile_lines.h"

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
        __builtin_prefetch(first + d + kPrefetchAhead / 2 + kTileRowBytes / 2 - 1, 1);
        __builtin_prefetch(second + d + kPrefetchAhead / 2 + kTileRowBytes / 2 - 1, 1);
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

namespace {

// copyTileLines at this level.
struct NeonLines {
    // Rows whose lines start `16 * FromLeft` bytes before them: each line is a
    // 64-byte window into left's row followed by the tile's, at 16-byte steps.
    template <int FromLeft>
    static void streamShiftedRows(const uint8_t* left, const uint8_t* tile, int rows, uint8_t* line,
                                  int stride) {
        for (int i = 0; i < rows;
             ++i, left += kTileRowBytes, tile += kTileRowBytes, line += stride) {
            const uint8x16x4_t l = vld1q_u8_x4(left);
            const uint8x16x4_t t = vld1q_u8_x4(tile);
            const uint8x16_t all[8] = {l.val[0], l.val[1], l.val[2], l.val[3],
                                       t.val[0], t.val[1], t.val[2], t.val[3]};
            storeNonTemporal(line, all[4 - FromLeft], all[5 - FromLeft]);
            storeNonTemporal(line + 32, all[6 - FromLeft], all[7 - FromLeft]);
        }
    }

    static void copyRow(const uint8_t* src, uint8_t* dst, int n) { copyRow_neon(src, dst, n); }
};

}  // namespace

void copyTileLines_neon(const uint8_t* left, const uint8_t* tile, int rows, uint8_t* dst,
                        int stride) {
    copyTileLinesWith<NeonLines>(left, tile, rows, dst, stride);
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
