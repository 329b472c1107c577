#include "repack/chroma_rows.h"

namespace quillon {

// The pair pointer steps instead of being indexed by 2 * i, which would
// overflow an int once a row holds 2^30 pairs or more.

void splitPairsRow_scalar(const uint8_t* src, uint8_t* first, uint8_t* second, int pairs) {
    for (int i = 0; i < pairs; ++i, src += 2) {
        first[i] = src[0];
        second[i] = src[1];
    }
}

void mergePairsRow_scalar(const uint8_t* first, const uint8_t* second, uint8_t* dst, int pairs) {
    for (int i = 0; i < pairs; ++i, dst += 2) {
        dst[0] = first[i];
        dst[1] = second[i];
    }
}

void swapPairsRow_scalar(const uint8_t* src, uint8_t* dst, int pairs) {
    for (int i = 0; i < pairs; ++i) {
        const uint8_t a = src[2 * i];
        dst[2 * i] = src[2 * i + 1];
        dst[2 * i + 1] = a;
    }
}

}  // namespace quillon
