#if defined(__x86_64__)

#include <emmintrin.h>

#include "rgb/rgb_rows_x86.h"

// SSE2, 16 pixels a step. Without byte shuffles the byte orders are built
// by unpacks: bytes into 16-bit pairs, pairs into pixels; the 3-byte
// layouts drop each pixel's fourth byte by shifts within 64-bit lanes and
// across the register.

namespace quillon {

namespace {

using x86ycc::componentAt;
using x86ycc::Components;
using x86ycc::kOpaqueByte;

struct Sse2 {
    using T = __m128i;
    static constexpr size_t kPixels = 16;

    template <RgbLayout>
    static T load(const uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const T*>(p));
    }
    static T zero() { return _mm_setzero_si128(); }
    static T set16(int16_t v) { return _mm_set1_epi16(v); }
    static T set32(int32_t v) { return _mm_set1_epi32(v); }
    static T pairLow(T a, T b) { return _mm_unpacklo_epi8(a, b); }
    static T pairHigh(T a, T b) { return _mm_unpackhi_epi8(a, b); }
    static T madd(T a, T b) { return _mm_madd_epi16(a, b); }
    static T add32(T a, T b) { return _mm_add_epi32(a, b); }
    static T sra32(T a, int n) { return _mm_srai_epi32(a, n); }
    static T mulhiU16(T a, T b) { return _mm_mulhi_epu16(a, b); }
    static T adds16(T a, T b) { return _mm_adds_epi16(a, b); }
    static T sra16(T a, int n) { return _mm_srai_epi16(a, n); }
    static T packU8(T a, T b) { return _mm_packus_epi16(a, b); }
    // Pairs 0-3 in a, 4-7 in b, each in a 32-bit lane (within int16, as
    // the rule's parts are; a pack that saturated would change nothing
    // either, by the argument above): each repeated for pixels 0-7 and 8-15.
    static void repeatPerPixel(T a, T b, T* low, T* high) {
        const T q = _mm_packs_epi32(a, b);
        *low = _mm_unpacklo_epi16(q, q);
        *high = _mm_unpackhi_epi16(q, q);
    }

    static void put(uint8_t* p, T v) { _mm_storeu_si128(reinterpret_cast<T*>(p), v); }

    // 12 bytes of four pixels whose fourth bytes are 0, at bytes 0-11,
    // zeros above: the second pixel of each 64-bit lane moves down a byte,
    // then the upper lane's six bytes join the lower's.
    static T dropFourthBytes(T v) {
        const T lowPixels = _mm_set_epi32(0, -1, 0, -1);
        const T t = _mm_or_si128(_mm_and_si128(v, lowPixels),
                                 _mm_srli_epi64(_mm_andnot_si128(lowPixels, v), 8));
        return _mm_or_si128(_mm_move_epi64(t), _mm_slli_si128(_mm_srli_si128(t, 8), 6));
    }

    template <RgbLayout kLayout, bool kStream>
    static void store(uint8_t* dst, const Components<Sse2>& px) {
        static_assert(!kStream, "SSE2 has no streaming kernels of this family");
        constexpr int kBytes = bytesPerPixelOf(kLayout);
        if constexpr (kBytes == 2) {
            // 5/6/5: low byte G[4:2] B[7:3] (R for BGR16), high byte R[7:3]
            // G[7:5]. The 16-bit shifts spill across bytes; the masks keep
            // each byte's own bits.
            const T top = kLayout == RgbLayout::kRGB16 ? px.c[0] : px.c[2];
            const T low = kLayout == RgbLayout::kRGB16 ? px.c[2] : px.c[0];
            const T g = px.c[1];
            const T lowBytes =
                _mm_or_si128(_mm_and_si128(_mm_slli_epi16(g, 3), _mm_set1_epi8(char(0xE0))),
                             _mm_and_si128(_mm_srli_epi16(low, 3), _mm_set1_epi8(0x1F)));
            const T highBytes =
                _mm_or_si128(_mm_and_si128(top, _mm_set1_epi8(char(0xF8))),
                             _mm_and_si128(_mm_srli_epi16(g, 5), _mm_set1_epi8(0x07)));
            put(dst, _mm_unpacklo_epi8(lowBytes, highBytes));
            put(dst + 16, _mm_unpackhi_epi8(lowBytes, highBytes));
            return;
        }
        const T opaque = _mm_set1_epi8(char(0xFF));
        const auto byte = [&](int i) {
            const int c = componentAt(kLayout, i);
            // A 3-byte pixel's fourth byte is 0, to be dropped.
            return kBytes == 3 && i == 3 ? _mm_setzero_si128()
                   : c == kOpaqueByte    ? opaque
                                         : px.c[c];
        };
        const T b0 = byte(0), b1 = byte(1), b2 = byte(2), b3 = byte(3);
        const T lo01 = _mm_unpacklo_epi8(b0, b1), hi01 = _mm_unpackhi_epi8(b0, b1);
        const T lo23 = _mm_unpacklo_epi8(b2, b3), hi23 = _mm_unpackhi_epi8(b2, b3);
        const T p0 = _mm_unpacklo_epi16(lo01, lo23), p1 = _mm_unpackhi_epi16(lo01, lo23);
        const T p2 = _mm_unpacklo_epi16(hi01, hi23), p3 = _mm_unpackhi_epi16(hi01, hi23);
        if constexpr (kBytes == 4) {
            put(dst, p0);
            put(dst + 16, p1);
            put(dst + 32, p2);
            put(dst + 48, p3);
            return;
        }
        const T k0 = dropFourthBytes(p0), k1 = dropFourthBytes(p1);
        const T k2 = dropFourthBytes(p2), k3 = dropFourthBytes(p3);
        put(dst, _mm_or_si128(k0, _mm_slli_si128(k1, 12)));
        put(dst + 16, _mm_or_si128(_mm_srli_si128(k1, 4), _mm_slli_si128(k2, 8)));
        put(dst + 32, _mm_or_si128(_mm_srli_si128(k2, 8), _mm_slli_si128(k3, 4)));
    }
};

}  // namespace

template <RgbLayout kLayout>
void ycbcrToRgbBlock_sse2(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                          ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t count,
                          size_t rows, const RgbCoefficients& c) {
    x86ycc::block<Sse2, kLayout>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows,
                                 c);
}

QUILLON_INSTANTIATE_RGB_BLOCKS(ycbcrToRgbBlock_sse2);

}  // namespace quillon

#endif  // __x86_64__
