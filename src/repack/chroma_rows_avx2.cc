#if defined(__x86_64__)

#include <immintrin.h>
#include <stdint.h>

#include "repack/chroma_rows.h"

namespace quillon {

namespace {

// Split or merge `pairs & ~31` pairs, 32 at a time, with ordinary or
// streaming stores, and return how many they did; the caller finishes.
template <bool Stream>
int splitGroups(const uint8_t* src, uint8_t* first, uint8_t* second, int pairs) {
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
        const __m256i firsts = _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(a, b), 0xD8);
        const __m256i seconds = _mm256_permute4x64_epi64(_mm256_unpackhi_epi64(a, b), 0xD8);
        if (Stream) {
            _mm256_stream_si256(reinterpret_cast<__m256i*>(first), firsts);
            _mm256_stream_si256(reinterpret_cast<__m256i*>(second), seconds);
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(first), firsts);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(second), seconds);
        }
    }
    return pairs & ~31;
}

template <bool Stream>
int mergeGroups(const uint8_t* first, const uint8_t* second, uint8_t* dst, int pairs) {
    for (const uint8_t* end = first + (pairs & ~31); first != end;
         first += 32, second += 32, dst += 64) {
        // The unpacks interleave within each 128-bit half: lo holds pairs
        // 0-7 and 16-23, hi pairs 8-15 and 24-31; the lane permutes restore
        // the order.
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second));
        const __m256i lo = _mm256_unpacklo_epi8(a, b);
        const __m256i hi = _mm256_unpackhi_epi8(a, b);
        const __m256i low = _mm256_permute2x128_si256(lo, hi, 0x20);
        const __m256i high = _mm256_permute2x128_si256(lo, hi, 0x31);
        if (Stream) {
            _mm256_stream_si256(reinterpret_cast<__m256i*>(dst), low);
            _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + 32), high);
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), low);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32), high);
        }
    }
    return pairs & ~31;
}

template <bool Stream>
int swapGroups(const uint8_t* src, uint8_t* dst, int pairs) {
    const __m256i swap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1,
                                          0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    for (const uint8_t* end = src + 2 * static_cast<ptrdiff_t>(pairs & ~31); src != end;
         src += 64, dst += 64) {
        const __m256i a =
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)), swap);
        const __m256i b = _mm256_shuffle_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 32)), swap);
        if (Stream) {
            _mm256_stream_si256(reinterpret_cast<__m256i*>(dst), a);
            _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + 32), b);
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), a);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32), b);
        }
    }
    return pairs & ~31;
}

bool aligned32(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 31) == 0; }

}  // namespace

void splitPairsRow_avx2(const uint8_t* src, uint8_t* first, uint8_t* second, int pairs) {
    const int done = splitGroups<false>(src, first, second, pairs);
    // A row of whole groups, as a 64-byte row is, leaves no tail to hand on.
    if (done == pairs) return;
    splitPairsRow_sse2(src + 2 * static_cast<ptrdiff_t>(done), first + done, second + done,
                       pairs - done);
}

void mergePairsRow_avx2(const uint8_t* first, const uint8_t* second, uint8_t* dst, int pairs) {
    const int done = mergeGroups<false>(first, second, dst, pairs);
    if (done == pairs) return;
    mergePairsRow_sse2(first + done, second + done, dst + 2 * static_cast<ptrdiff_t>(done),
                       pairs - done);
}

void swapPairsRow_avx2(const uint8_t* src, uint8_t* dst, int pairs) {
    const int done = swapGroups<false>(src, dst, pairs);
    if (done == pairs) return;
    swapPairsRow_sse2(src + 2 * static_cast<ptrdiff_t>(done),
                      dst + 2 * static_cast<ptrdiff_t>(done), pairs - done);
}

void splitPairsRowStream_avx2(const uint8_t* src, uint8_t* first, uint8_t* second, int pairs) {
    // Streaming stores must be aligned: the pairs before `first` reaches a
    // 32-byte boundary go the ordinary way, and a row whose two outputs
    // cannot both be aligned goes the ordinary way whole.
    const int head = static_cast<int>(-reinterpret_cast<uintptr_t>(first) & 31);
    if (pairs < head + 64 || !aligned32(second + head)) {
        splitPairsRow_avx2(src, first, second, pairs);
        return;
    }
    splitPairsRow_sse2(src, first, second, head);
    src += 2 * head;
    first += head;
    second += head;
    pairs -= head;
    const int done = splitGroups<true>(src, first, second, pairs);
    splitPairsRow_sse2(src + 2 * static_cast<ptrdiff_t>(done), first + done, second + done,
                       pairs - done);
}

void mergePairsRowStream_avx2(const uint8_t* first, const uint8_t* second, uint8_t* dst,
                              int pairs) {
    // The pairs before dst reaches a 32-byte boundary go the ordinary way; an
    // odd dst never reaches one on a pair boundary.
    const int headBytes = static_cast<int>(-reinterpret_cast<uintptr_t>(dst) & 31);
    const int head = headBytes / 2;
    if (headBytes % 2 != 0 || pairs < head + 64) {
        mergePairsRow_avx2(first, second, dst, pairs);
        return;
    }
    mergePairsRow_sse2(first, second, dst, head);
    first += head;
    second += head;
    dst += headBytes;
    pairs -= head;
    const int done = mergeGroups<true>(first, second, dst, pairs);
    mergePairsRow_sse2(first + done, second + done, dst + 2 * static_cast<ptrdiff_t>(done),
                       pairs - done);
}

void swapPairsRowStream_avx2(const uint8_t* src, uint8_t* dst, int pairs) {
    // As mergePairsRowStream_avx2: the pairs before dst reaches a 32-byte
    // boundary go the ordinary way, and an odd dst never reaches one.
    const int headBytes = static_cast<int>(-reinterpret_cast<uintptr_t>(dst) & 31);
    const int head = headBytes / 2;
    if (headBytes % 2 != 0 || pairs < head + 64) {
        swapPairsRow_avx2(src, dst, pairs);
        return;
    }
    swapPairsRow_sse2(src, dst, head);
    src += headBytes;
    dst += headBytes;
    pairs -= head;
    const int done = swapGroups<true>(src, dst, pairs);
    swapPairsRow_sse2(src + 2 * static_cast<ptrdiff_t>(done),
                      dst + 2 * static_cast<ptrdiff_t>(done), pairs - done);
}

}  // namespace quillon

#endif  // __x86_64__
