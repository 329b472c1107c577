#if defined(__x86_64__)

#include <immintrin.h>
#include <stddef.h>
#include <string.h>

#include "repack/copy_small.h"
#include "repack/row_copy.h"

namespace quillon {

// From this length a long-run copy, the string move or the C library's,
// wins; below it its start-up costs more than the copy.
constexpr int kLongRow = 2048;

namespace {

// kFastStrings: the processor moves whole lines per step of the string move
// (enhanced REP MOVSB). A long row then takes the string move, which writes
// whole lines without reading them in first: on a Zen 4, a 2 MB run warm took
// 48-60 us against 58-66 for a loop of 32-byte moves and 65-100 for the C
// library's copy, and from memory 130-285 against 195-350 and 215-420, since
// that library leaves the string move above the second-level cache's size on
// AMD processors. Without the flag the string move may be a slow microcoded
// loop, and the C library, which picks its copy for the processor, takes
// long rows.
template <bool kFastStrings>
void copyRow(const uint8_t* src, uint8_t* dst, int n) {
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
        if (kFastStrings) {
            size_t count = static_cast<size_t>(n);
            asm volatile("rep movsb" : "+D"(dst), "+S"(src), "+c"(count) : : "memory");
        } else {
            memcpy(dst, src, static_cast<size_t>(n));
        }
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

}  // namespace

void copyRow_avx2(const uint8_t* src, uint8_t* dst, int n) { copyRow<false>(src, dst, n); }

void copyRow_avx2Erms(const uint8_t* src, uint8_t* dst, int n) { copyRow<true>(src, dst, n); }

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
