#include "repack/chroma_rows.h"

namespace quillon {

void splitPairsRow_scalar(const uint8_t* src, uint8_t* first, uint8_t* second, int pairs) {
    for (int i = 0; i < pairs; ++i) {
        first[i] = src[2 * i];
        second[i] = src[2 * i + 1];
    }
}

void mergePairsRow_scalar(const uint8_t* first, const uint8_t* second, uint8_t* dst,
                          int pairs) {
    for (int i = 0; i < pairs; ++i) {
        dst[2 * i] = first[i];
        dst[2 * i + 1] = second[i];
    }
}

}  // namespace quillon
