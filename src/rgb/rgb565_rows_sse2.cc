/*
 * Supplies the 128-bit integer operations that the shared RGB565 kernel templates are written
 * over, and instantiates those templates as the SSE2 block kernels. The clamp kernels compute the
 * clamp arithmetically and read the table just for pixels left over after whole steps of 16; the
 * other two look up every component. Each step splits 16 pixels into even and odd lanes, which the
 * store puts back in order.
 */
#if defined(__x86_64__)

#include <emmintrin.h>

#include "rgb/rgb565_rows_x86.h"

namespace quillon {

namespace {

struct Sse2 {
    using T = __m128i;
    static constexpr size_t kLanes = 8;
    static T load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const T*>(p)); }
    static T set(int16_t v) { return _mm_set1_epi16(v); }
    static T add(T a, T b) { return _mm_add_epi16(a, b); }
    static T sub(T a, T b) { return _mm_sub_epi16(a, b); }
    static T mul(T a, T b) { return _mm_mullo_epi16(a, b); }
    static T shr(T a, int n) { return _mm_srli_epi16(a, n); }
    // The shift must be arithmetic because remainders can be negative: -1 >> 8 has to give -1,
    // where the logical shift above would give 255.
    static T sra(T a, int n) { return _mm_srai_epi16(a, n); }
    // No byte-pair multiply-add before SSSE3: the widened bytes are
    // multiplied apart (low 16 bits, which the products fit as signed).
    template <typename Pairs>
    static T weigh(const Pairs& p, int8_t a, int8_t b) {
        // A zero weight drops one multiply and the add, as for red, which takes nothing from P.
        if (a == 0) return mul(p.high, set(b));
        if (b == 0) return mul(p.low, set(a));
        return add(mul(p.low, set(a)), mul(p.high, set(b)));
    }
    static T shl(T a, int n) { return _mm_slli_epi16(a, n); }
    // Signed saturation is itself the clamp: a lane of -326 becomes 0 and one of 534 becomes 255.
    static T packBytes(T a, T b) { return _mm_packus_epi16(a, b); }
    static T pairBytesLow(T low, T high) { return _mm_unpacklo_epi8(low, high); }
    static T pairBytesHigh(T low, T high) { return _mm_unpackhi_epi8(low, high); }
    static T bitAnd(T a, T b) { return _mm_and_si128(a, b); }
    static T bitOr(T a, T b) { return _mm_or_si128(a, b); }
    static T less(T a, T b) { return _mm_cmplt_epi16(a, b); }
    static T equal(T a, T b) { return _mm_cmpeq_epi16(a, b); }
    // Inverts the first operand, not the second, so quotient() must pass `exact` first.
    static T andNot(T a, T b) { return _mm_andnot_si128(a, b); }
    // There is no gather: the entries are read one by one.
    static T lookup(const uint8_t* table, T indices) {
        // Signed, since indices may be negative and then read before entry 0, down to table[-277].
        alignas(16) int16_t index[kLanes];
        alignas(16) int16_t entry[kLanes];
        _mm_store_si128(reinterpret_cast<T*>(index), indices);
        for (size_t i = 0; i < kLanes; ++i) entry[i] = table[index[i]];
        return _mm_load_si128(reinterpret_cast<const T*>(entry));
    }
    // Even and odd pixels back in order: 16 pixels, low byte first.
    template <bool kStream>
    static void storeInterleaved(uint8_t* dst, T even, T odd) {
        store<kStream>(dst, _mm_unpacklo_epi16(even, odd));
        store<kStream>(dst + 16, _mm_unpackhi_epi16(even, odd));
    }
    template <bool kStream>
    static void store(uint8_t* dst, T v) {
        if (kStream) {
            // Faults unless dst is 16-byte aligned; blockClamp picks this path only when rows
            // start on 64-byte boundaries.
            _mm_stream_si128(reinterpret_cast<T*>(dst), v);
        } else {
            _mm_storeu_si128(reinterpret_cast<T*>(dst), v);
        }
    }
};

}  // namespace

QUILLON_RGB565_BLOCK(cbCrToRgb565BlockClamp_sse2) {
    // Valid only for the standard table: with count 20, pixels 0 to 15 never consult clipTable and
    // the last 4 do.
    x86rgb::blockClamp<Sse2, false>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count,
                                    rows, clipTable);
}

QUILLON_RGB565_BLOCK(crCbToBgr565BlockClamp_sse2) {
    x86rgb::blockClamp<Sse2, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count,
                                   rows, clipTable);
}

QUILLON_RGB565_BLOCK(cbCrToRgb565BlockClampStream_sse2) {
    x86rgb::blockClamp<Sse2, false, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride,
                                          count, rows, clipTable);
}

QUILLON_RGB565_BLOCK(crCbToBgr565BlockClampStream_sse2) {
    x86rgb::blockClamp<Sse2, true, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride,
                                         count, rows, clipTable);
}

QUILLON_RGB565_BLOCK(cbCrToRgb565Block_sse2) {
    // Works one luma row at a time, so rows sharing chroma each recompute its terms.
    forEachRow([&](const uint8_t* y, const uint8_t* c,
                   uint8_t* out) { x86rgb::rowLookup<Sse2, false>(y, c, out, count, clipTable); },
               luma, lumaStride, pairs, pairsStride, dst, dstStride, rows);
}

QUILLON_RGB565_BLOCK(crCbToBgr565Block_sse2) {
    forEachRow([&](const uint8_t* y, const uint8_t* c,
                   uint8_t* out) { x86rgb::rowLookup<Sse2, true>(y, c, out, count, clipTable); },
               luma, lumaStride, pairs, pairsStride, dst, dstStride, rows);
}

}  // namespace quillon

#endif  // __x86_64__
