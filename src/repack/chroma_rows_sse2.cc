#if defined(__x86_64__)

#include <emmintrin.h>

#include "repack/chroma_rows.h"

namespace quillon {

void splitPairsRow_sse2(const uint8_t* src, uint8_t* first, uint8_t* second, int pairs) {
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    for (const uint8_t* end = src + 2 * static_cast<ptrdiff_t>(pairs & ~15); src != end;
         src += 32, first += 16, second += 16) {
        // 16 pairs as 16-bit lanes: the low byte of each lane is a first
        // byte, the high byte a second byte; packing with unsigned
        // saturation keeps them exact since each lane is below 256.
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
        const __m128i firsts =
            _mm_packus_epi16(_mm_and_si128(a, lowBytes), _mm_and_si128(b, lowBytes));
        const __m128i seconds = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first), firsts);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(second), seconds);
    }
    splitPairsRow_scalar(src, first, second, pairs & 15);
}

void mergePairsRow_sse2(const uint8_t* first, const uint8_t* second, uint8_t* dst, int pairs) {
    for (const uint8_t* end = first + (pairs & ~15); first != end;
         first += 16, second += 16, dst += 32) {
        // Byte j of each input becomes pair j of the 32 output bytes.
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(a, b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), _mm_unpackhi_epi8(a, b));
    }
    mergePairsRow_scalar(first, second, dst, pairs & 15);
}

void swapPairsRow_sse2(const uint8_t* src, uint8_t* dst, int pairs) {
    for (const uint8_t* end = src + 2 * static_cast<ptrdiff_t>(pairs & ~7); src != end;
         src += 16, dst += 16) {
        // No byte shuffle before SSSE3: each pair is a 16-bit lane, whose two
        // bytes trade places by shifts.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                         _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)));
    }
    swapPairsRow_scalar(src, dst, pairs & 7);
}

}  // namespace quillon

#endif  // __x86_64__
