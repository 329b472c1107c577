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
    // The pointers step on their own, so that the loads and stores advance
    // them as they go, and the loop ends on the source pointer: five
    // instructions a row.
    const uint8_t* const end = tile + kTileRowBytes * rows;
    for (; tile < end; tile += kTileRowBytes, dst += stride) {
        // The lines of this row two tile columns on, which the walk reaches
        // a few tiles later: asking for them now overlaps their reads from
        // memory, which an ordinary store waits for, with this copy.
        __builtin_prefetch(dst + kPrefetchAhead + kTileRowBytes - 1, 1);
        // One whole tile row: four 16-byte lanes in, four out.
        const uint8x16x4_t v = vld1q_u8_x4(tile);
        vst1q_u8_x4(dst, v);
    }
}

void splitTile_neon(const uint8_t* tile, int bytes, int rows, uint8_t* first, uint8_t* second,
                    int stride) {
    // An odd stride puts the rows of the split planes i * stride / 2 bytes
    // apart, not i * (stride / 2): those go through the row kernel as well.
    if (bytes != kTileRowBytes || stride % 2 != 0) {
        for (int i = 0; i < rows; ++i) {
            const int d = i * stride / 2;
            splitPairsRow_neon(tile + kTileRowBytes * i, first + d, second + d, bytes / 2);
        }
        return;
    }
    // Each pointer steps on its own: the loads advance the source as they
    // go, and the plane pointers take one add each. Left to itself the
    // compiler steps one offset for both planes, adds it to each, and copies
    // the source pointer, fifteen instructions a row where ten do; the empty
    // asm statements hide the pointers' relations from it.
    const int half = stride / 2;
    const uint8_t* const end = tile + kTileRowBytes * rows;
    for (; tile < end; first += half, second += half) {
        __builtin_prefetch(first + kPrefetchAhead / 2 + kTileRowBytes / 2 - 1, 1);
        __builtin_prefetch(second + kPrefetchAhead / 2 + kTileRowBytes / 2 - 1, 1);
        // The 32 pairs of a tile row: val[0] of each half holds first bytes,
        // val[1] second bytes.
        const uint8x16x2_t lo = vld2q_u8(tile);
        tile += 32;
        asm("" : "+r"(tile));
        const uint8x16x2_t hi = vld2q_u8(tile);
        tile += 32;
        vst1q_u8(first, lo.val[0]);
        vst1q_u8(first + 16, hi.val[0]);
        vst1q_u8(second, lo.val[1]);
        vst1q_u8(second + 16, hi.val[1]);
        asm("" : "+r"(tile), "+r"(first), "+r"(second));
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
