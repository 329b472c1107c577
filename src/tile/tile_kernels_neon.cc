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
        // One whole tile row: four 16-byte lanes in, four out.
        const uint8x16x4_t v = vld1q_u8_x4(tile + kTileRowBytes * i);
        vst1q_u8_x4(dst + static_cast<intptr_t>(i) * stride, v);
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

void copyTileStream_neon(const uint8_t* tile, int bytes, int rows, uint8_t* dst, int stride) {
    if (bytes != kTileRowBytes) {
        copyTile_neon(tile, bytes, rows, dst, stride);
        return;
    }
    for (int i = 0; i < rows; ++i, tile += kTileRowBytes, dst += stride) {
        const uint8x16x4_t v = vld1q_u8_x4(tile);
        storeNonTemporal(dst, v.val[0], v.val[1]);
        storeNonTemporal(dst + 32, v.val[2], v.val[3]);
    }
}

void splitTileStream_neon(const uint8_t* tile, int bytes, int rows, uint8_t* first,
                          uint8_t* second, int stride) {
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
