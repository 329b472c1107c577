#if defined(__x86_64__)

#include <immintrin.h>

#include "repack/chroma_rows.h"

namespace quillon {

void splitPairsRow_avx2(const uint8_t* src, uint8_t* first, uint8_t* second, int pairs) {
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    for (const uint8_t* end = src + 2 * static_cast<ptrdiff_t>(pairs & ~31); src != end;
         src += 64, first += 32, second += 32) {
        // 32 pairs as 16-bit lanes, split as in the SSE2 kernel; the packs
        // work per 128-bit half, so the 64-bit quarters come out in the order
        // 0, 2, 1, 3 and one permute puts them back.
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 32));
        const __m256i firsts =
            _mm256_packus_epi16(_mm256_and_si256(a, lowBytes), _mm256_and_si256(b, lowBytes));
        const __m256i seconds =
            _mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(first),
                            _mm256_permute4x64_epi64(firsts, 0xD8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(second),
                            _mm256_permute4x64_epi64(seconds, 0xD8));
    }
    splitPairsRow_sse2(src, first, second, pairs & 31);
}

void mergePairsRow_avx2(const uint8_t* first, const uint8_t* second, uint8_t* dst, int pairs) {
    for (const uint8_t* end = first + (pairs & ~31); first != end;
         first += 32, second += 32, dst += 64) {
        // The unpacks interleave within each 128-bit half: lo holds pairs
        // 0-7 and 16-23, hi pairs 8-15 and 24-31; the lane permutes restore
        // the order.
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second));
        const __m256i lo = _mm256_unpacklo_epi8(a, b);
        const __m256i hi = _mm256_unpackhi_epi8(a, b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                            _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32),
                            _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    mergePairsRow_sse2(first, second, dst, pairs & 31);
}

}  // namespace quillon

#endif  // __x86_64__
