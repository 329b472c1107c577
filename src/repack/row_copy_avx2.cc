#if defined(__x86_64__)

#include <immintrin.h>
#include <stddef.h>

#include "repack/copy_small.h"
#include "repack/row_copy.h"

namespace quillon {

// From this length the string move wins; below it its start-up costs more
// than the copy.
constexpr int kLongRow = 2048;

void copyRow_avx2(const uint8_t* src, uint8_t* dst, int n) {
    if (n < 32) {
        if (n < 16) {
            copySmall(src, dst, n);
            return;
        }
        // 16..31 bytes: two overlapping 16-byte moves.
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 16), b);
        return;
    }
    if (n >= kLongRow) {
        // Processors with fast string moves write whole lines without
        // reading them in first. Cold, that measures 10% faster than the C
        // library's copy, which on some processors avoids the string move
        // for blocks larger than the second-level cache; warm, the two are
        // even.
        size_t count = static_cast<size_t>(n);
        asm volatile("rep movsb" : "+D"(dst), "+S"(src), "+c"(count) : : "memory");
        return;
    }
    const uint8_t* const last32 = src + n - 32;
    uint8_t* const dstLast32 = dst + n - 32;
    for (const uint8_t* end = src + (n & ~63); src != end; src += 64, dst += 64) {
        // Two 32-byte lanes per step: one macro-tile row.
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32), b);
    }
    if (src != last32 + 32) {
        // Up to 63 bytes left: at most one whole lane, then the row's last 32
        // bytes, overlapping bytes already copied with the same values.
        if (last32 > src) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dstLast32),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(last32)));
    }
}

void copyRowStream_avx2(const uint8_t* src, uint8_t* dst, int n) {
    // Streaming stores pay only for whole lines: the bytes up to the first
    // line boundary go the ordinary way, so that each step below fills one
    // line with its two aligned stores and no line is written twice. On
    // 3840-byte rows of an uncached plane that measured a quarter faster
    // from a line start than aligning to 32 bytes, which stored a row's
    // first 32 bytes twice and let steps straddle two lines; elsewhere the
    // two were within the noise.
    const int head = static_cast<int>(-reinterpret_cast<uintptr_t>(dst) & 63);
    if (n < head + 128) {
        copyRow_avx2(src, dst, n);
        return;
    }
    copyRow_avx2(src, dst, head);
    const uint8_t* from = src + head;
    uint8_t* to = dst + head;
    for (const uint8_t* end = from + ((n - head) & ~63); from != end; from += 64, to += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to), a);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + 32), b);
    }
    copyRow_avx2(from, to, static_cast<int>(src + n - from));
}

}  // namespace quillon

#endif  // __x86_64__
