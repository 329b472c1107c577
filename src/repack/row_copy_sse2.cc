#if defined(__x86_64__)

#include <emmintrin.h>
#include <string.h>

#include "repack/copy_small.h"
#include "repack/row_copy.h"

namespace quillon {

// Past this the C library's copy, tuned for large blocks, wins; below it the
// call costs more than the copy.
constexpr int kLongRow = 2048;

void copyRow_sse2(const uint8_t* src, uint8_t* dst, int n) {
    if (n < 16) {
        copySmall(src, dst, n);
        return;
    }
    if (n >= kLongRow) {
        memcpy(dst, src, static_cast<size_t>(n));
        return;
    }
    const uint8_t* const last16 = src + n - 16;
    uint8_t* const dstLast16 = dst + n - 16;
    for (const uint8_t* end = src + (n & ~63); src != end; src += 64, dst += 64) {
        // Four independent 16-byte lanes per step.
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 48));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 48), d);
    }
    for (const uint8_t* end = src + (n & 48); src != end; src += 16, dst += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
    }
    if (src != last16 + 16) {
        // The row's last 16 bytes, overlapping bytes already copied with the
        // same values.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dstLast16),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(last16)));
    }
}

}  // namespace quillon

#endif  // __x86_64__
