#if defined(__aarch64__)

#include <arm_neon.h>

#include "repack/chroma_rows.h"

namespace quillon {

void splitPairsRow_neon(const uint8_t* src, uint8_t* first, uint8_t* second, int pairs) {
    int i = 0;
    for (; i + 16 <= pairs; i += 16) {
        // val[0] holds the 16 first bytes of 16 pairs, val[1] the second bytes.
        const uint8x16x2_t v = vld2q_u8(src + 2 * i);
        vst1q_u8(first + i, v.val[0]);
        vst1q_u8(second + i, v.val[1]);
    }
    if (i + 8 <= pairs) {
        const uint8x8x2_t v = vld2_u8(src + 2 * i);
        vst1_u8(first + i, v.val[0]);
        vst1_u8(second + i, v.val[1]);
        i += 8;
    }
    splitPairsRow_scalar(src + 2 * i, first + i, second + i, pairs - i);
}

void mergePairsRow_neon(const uint8_t* first, const uint8_t* second, uint8_t* dst, int pairs) {
    int i = 0;
    for (; i + 16 <= pairs; i += 16) {
        // Lane j of the two inputs becomes pair j of the 32 output bytes.
        uint8x16x2_t v;
        v.val[0] = vld1q_u8(first + i);
        v.val[1] = vld1q_u8(second + i);
        vst2q_u8(dst + 2 * i, v);
    }
    if (i + 8 <= pairs) {
        uint8x8x2_t v;
        v.val[0] = vld1_u8(first + i);
        v.val[1] = vld1_u8(second + i);
        vst2_u8(dst + 2 * i, v);
        i += 8;
    }
    mergePairsRow_scalar(first + i, second + i, dst + 2 * i, pairs - i);
}

}  // namespace quillon

#endif  // __aarch64__
