#if defined(__x86_64__)

#include <immintrin.h>

#include "repack/chroma_rows.h"

namespace quillon {

void splitPairsRow_avx2(const uint8_t* src, uint8_t* first, uint8_t* second, int pairs) {
    // Within each 128-bit half: the first bytes of its 8 pairs, then the
    // second bytes.
    const __m256i apart = _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15, 0,
                                           2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    for (const uint8_t* end = src + 2 * static_cast<ptrdiff_t>(pairs & ~31); src != end;
         src += 64, first += 32, second += 32) {
        // 32 pairs: each half's first bytes are gathered into its low 8
        // bytes, second bytes into its high 8; pairing the 64-bit quarters of
        // the two loads and one permute put each component in order.
        const __m256i a =
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)), apart);
        const __m256i b = _mm256_shuffle_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 32)), apart);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(first),
                            _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(a, b), 0xD8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(second),
                            _mm256_permute4x64_epi64(_mm256_unpackhi_epi64(a, b), 0xD8));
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
