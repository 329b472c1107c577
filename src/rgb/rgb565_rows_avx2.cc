#if defined(__x86_64__)

#include <immintrin.h>

#include "rgb/rgb565_rows_x86.h"

namespace quillon {

namespace {

struct Avx2 {
    using T = __m256i;
    static constexpr size_t kLanes = 16;
    static T load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const T*>(p)); }
    static T set(int16_t v) { return _mm256_set1_epi16(v); }
    static T add(T a, T b) { return _mm256_add_epi16(a, b); }
    static T sub(T a, T b) { return _mm256_sub_epi16(a, b); }
    static T mul(T a, T b) { return _mm256_mullo_epi16(a, b); }
    static T shr(T a, int n) { return _mm256_srli_epi16(a, n); }
    static T sra(T a, int n) { return _mm256_srai_epi16(a, n); }
    // One multiply-add weighs each lane's two bytes (unsigned) by two signed
    // bytes; no product sum here comes near the saturation bound.
    template <typename Pairs>
    static T weigh(const Pairs& p, int8_t a, int8_t b) {
        const int16_t weights =
            static_cast<int16_t>(static_cast<uint8_t>(b) << 8 | static_cast<uint8_t>(a));
        return _mm256_maddubs_epi16(p.raw, _mm256_set1_epi16(weights));
    }
    static T shl(T a, int n) { return _mm256_slli_epi16(a, n); }
    // Both work within each 128-bit half, and undo each other's order.
    static T packBytes(T a, T b) { return _mm256_packus_epi16(a, b); }
    static T pairBytesLow(T low, T high) { return _mm256_unpacklo_epi8(low, high); }
    static T pairBytesHigh(T low, T high) { return _mm256_unpackhi_epi8(low, high); }
    static T bitAnd(T a, T b) { return _mm256_and_si256(a, b); }
    static T bitOr(T a, T b) { return _mm256_or_si256(a, b); }
    static T less(T a, T b) { return _mm256_cmpgt_epi16(b, a); }
    static T equal(T a, T b) { return _mm256_cmpeq_epi16(a, b); }
    static T andNot(T a, T b) { return _mm256_andnot_si256(a, b); }
    // Gathers 32-bit words from the byte table, each starting at most at
    // entry 531 so that its four bytes end by entry 534; an index above 531
    // takes its byte from higher in the word.
    static T gatherBytes(const uint8_t* table, T index) {
        const T start = _mm256_min_epi32(index, _mm256_set1_epi32(531));
        const T shift = _mm256_slli_epi32(_mm256_sub_epi32(index, start), 3);
        const T words = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), start, 1);
        return _mm256_and_si256(_mm256_srlv_epi32(words, shift), _mm256_set1_epi32(0xFF));
    }
    static T lookup(const uint8_t* table, T indices) {
        const T lo = gatherBytes(table, _mm256_cvtepi16_epi32(_mm256_castsi256_si128(indices)));
        const T hi =
            gatherBytes(table, _mm256_cvtepi16_epi32(_mm256_extracti128_si256(indices, 1)));
        // The pack works per 128-bit half; the permute restores lane order.
        return _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), 0xD8);
    }
    // Even and odd pixels back in order. The unpacks work within each
    // 128-bit half: lo holds pixels 0-7 and 16-23, hi 8-15 and 24-31.
    template <bool kStream>
    static void storeInterleaved(uint8_t* dst, T even, T odd) {
        const T lo = _mm256_unpacklo_epi16(even, odd);
        const T hi = _mm256_unpackhi_epi16(even, odd);
        store<kStream>(dst, _mm256_permute2x128_si256(lo, hi, 0x20));
        store<kStream>(dst + 32, _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    template <bool kStream>
    static void store(uint8_t* dst, T v) {
        if (kStream) {
            _mm256_stream_si256(reinterpret_cast<T*>(dst), v);
        } else {
            _mm256_storeu_si256(reinterpret_cast<T*>(dst), v);
        }
    }
};

}  // namespace

QUILLON_RGB565_BLOCK(cbCrToRgb565BlockClamp_avx2) {
    x86rgb::blockClamp<Avx2, false>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count,
                                    rows, clipTable);
}

QUILLON_RGB565_BLOCK(crCbToBgr565BlockClamp_avx2) {
    x86rgb::blockClamp<Avx2, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count,
                                   rows, clipTable);
}

QUILLON_RGB565_BLOCK(cbCrToRgb565BlockClampStream_avx2) {
    x86rgb::blockClamp<Avx2, false, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride,
                                          count, rows, clipTable);
}

QUILLON_RGB565_BLOCK(crCbToBgr565BlockClampStream_avx2) {
    x86rgb::blockClamp<Avx2, true, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride,
                                         count, rows, clipTable);
}

QUILLON_RGB565_BLOCK(cbCrToRgb565Block_avx2) {
    forEachRow([&](const uint8_t* y, const uint8_t* c,
                   uint8_t* out) { x86rgb::rowLookup<Avx2, false>(y, c, out, count, clipTable); },
               luma, lumaStride, pairs, pairsStride, dst, dstStride, rows);
}

QUILLON_RGB565_BLOCK(crCbToBgr565Block_avx2) {
    forEachRow([&](const uint8_t* y, const uint8_t* c,
                   uint8_t* out) { x86rgb::rowLookup<Avx2, true>(y, c, out, count, clipTable); },
               luma, lumaStride, pairs, pairsStride, dst, dstStride, rows);
}

}  // namespace quillon

#endif  // __x86_64__
