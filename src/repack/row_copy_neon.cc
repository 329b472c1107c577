#if defined(__aarch64__)

#include <arm_neon.h>

#include "repack/copy_small.h"
#include "repack/nontemporal_neon.h"
#include "repack/row_copy.h"

namespace quillon {

void copyRow_neon(const uint8_t* src, uint8_t* dst, int n) {
    if (n < 16) {
        copySmall(src, dst, n);
        return;
    }
    // Pointer-stepped loops let the loads and stores post-increment their
    // address registers.
    const uint8_t* const last16 = src + n - 16;
    uint8_t* const dstLast16 = dst + n - 16;
    for (const uint8_t* end = src + (n & ~63); src != end; src += 64, dst += 64) {
        // Four 16-byte lanes move in one load and one store instruction.
        vst1q_u8_x4(dst, vld1q_u8_x4(src));
    }
    for (const uint8_t* end = src + (n & 48); src != end; src += 16, dst += 16) {
        vst1q_u8(dst, vld1q_u8(src));
    }
    if (src != last16 + 16) {
        // The last 16 bytes of the row, overlapping bytes already copied with
        // the same values: cheaper than a byte loop and never past n.
        vst1q_u8(dstLast16, vld1q_u8(last16));
    }
}

void copyRowStream_neon(const uint8_t* src, uint8_t* dst, int n) {
    const uint8_t* const end = src + (n & ~63);
    for (; src != end; src += 64, dst += 64) {
        const uint8x16x4_t v = vld1q_u8_x4(src);
        storeNonTemporal(dst, v.val[0], v.val[1]);
        storeNonTemporal(dst + 32, v.val[2], v.val[3]);
    }
    copyRow_neon(src, dst, n & 63);
}

}  // namespace quillon

#endif  // __aarch64__
