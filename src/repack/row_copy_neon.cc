#if defined(__aarch64__)

#include <arm_neon.h>

#include "repack/row_copy.h"

namespace quillon {

void copyRow_neon(const uint8_t* src, uint8_t* dst, int n) {
    if (n < 16) {
        copyRow_scalar(src, dst, n);
        return;
    }
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        // Two independent 16-byte lanes per step keep both load ports busy.
        const uint8x16_t a = vld1q_u8(src + i);
        const uint8x16_t b = vld1q_u8(src + i + 16);
        vst1q_u8(dst + i, a);
        vst1q_u8(dst + i + 16, b);
    }
    if (i + 16 <= n) {
        vst1q_u8(dst + i, vld1q_u8(src + i));
        i += 16;
    }
    if (i < n) {
        // The last 16 bytes of the row, overlapping bytes already copied with
        // the same values: cheaper than a byte loop and never past n.
        vst1q_u8(dst + n - 16, vld1q_u8(src + n - 16));
    }
}

}  // namespace quillon

#endif  // __aarch64__
