// Copies of fewer than 16 bytes without a loop or a call, for the vector row
// copies' short rows.
#ifndef QUILLON_REPACK_COPY_SMALL_H
#define QUILLON_REPACK_COPY_SMALL_H

#include <stdint.h>
#include <string.h>

namespace quillon {

// Internal to each file that includes it, as every helper the kernel files
// share: a file built for a wider instruction set compiles its own copy, and
// the linker must not pick that copy for a caller built for less.
namespace {

// n < 16. Two overlapping 8- or 4-byte moves cover 4..15 bytes; the overlap
// writes the same values twice, and nothing outside the n bytes is touched.
inline void copySmall(const uint8_t* src, uint8_t* dst, int n) {
    if (n >= 8) {
        uint64_t a, b;
        memcpy(&a, src, 8);
        memcpy(&b, src + n - 8, 8);
        memcpy(dst, &a, 8);
        memcpy(dst + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        memcpy(&a, src, 4);
        memcpy(&b, src + n - 4, 4);
        memcpy(dst, &a, 4);
        memcpy(dst + n - 4, &b, 4);
    } else {
        for (int i = 0; i < n; ++i) dst[i] = src[i];
    }
}

}  // namespace

}  // namespace quillon

#endif  // QUILLON_REPACK_COPY_SMALL_H
