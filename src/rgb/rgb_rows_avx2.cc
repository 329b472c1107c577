#if defined(__x86_64__)

#include <immintrin.h>

#include "rgb/rgb_rows_x86.h"

// AVX2, 32 pixels a step. The unpacks and packs work within each 128-bit
// half, so each layout loads its luma and chroma bytes in the order that
// leaves its final unpacks holding whole runs of pixels, and needs no
// permute after them: 4-byte layouts take the 4-byte groups 0, 2, 4, 6 in
// the low half and 1, 3, 5, 7 in the high one, 2-byte layouts the 8-byte
// groups 0, 2 and 1, 3. Four bytes of luma are four pixels and four bytes
// of chroma their two pairs, so the same order keeps pixel and pair
// together. The 3-byte layouts take the bytes in order and gather each
// 16-byte piece of their output by byte shuffles within the halves.

namespace quillon {

namespace {

using x86ycc::componentAt;
using x86ycc::Components;
using x86ycc::kOpaqueByte;

// Per byte i of a 3-byte pixel and piece j of a half's 48 output bytes, the
// shuffle that puts the bytes of component i where piece j wants them
// (0x80 elsewhere), the same in both halves.
struct ThreeByteShuffles {
    uint8_t m[3][3][32];
};
constexpr ThreeByteShuffles threeByteShuffles() {
    ThreeByteShuffles t{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int b = 0; b < 16; ++b) {
                const int at = 16 * j + b;
                const uint8_t v = at % 3 == i ? static_cast<uint8_t>(at / 3) : 0x80;
                t.m[i][j][b] = v;
                t.m[i][j][b + 16] = v;
            }
        }
    }
    return t;
}
alignas(32) constexpr ThreeByteShuffles kThreeByteShuffles = threeByteShuffles();

struct Avx2 {
    using T = __m256i;
    static constexpr size_t kPixels = 32;

    template <RgbLayout kLayout>
    static T load(const uint8_t* p) {
        const T v = _mm256_loadu_si256(reinterpret_cast<const T*>(p));
        constexpr int kBytes = bytesPerPixelOf(kLayout);
        if (kBytes == 4)
            return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
        if (kBytes == 2) return _mm256_permute4x64_epi64(v, 0xD8);
        return v;
    }
    static T zero() { return _mm256_setzero_si256(); }
    static T set16(int16_t v) { return _mm256_set1_epi16(v); }
    static T set32(int32_t v) { return _mm256_set1_epi32(v); }
    static T pairLow(T a, T b) { return _mm256_unpacklo_epi8(a, b); }
    static T pairHigh(T a, T b) { return _mm256_unpackhi_epi8(a, b); }
    static T madd(T a, T b) { return _mm256_madd_epi16(a, b); }
    static T add32(T a, T b) { return _mm256_add_epi32(a, b); }
    static T sra32(T a, int n) { return _mm256_srai_epi32(a, n); }
    static T mulhiU16(T a, T b) { return _mm256_mulhi_epu16(a, b); }
    static T adds16(T a, T b) { return _mm256_adds_epi16(a, b); }
    static T sra16(T a, int n) { return _mm256_srai_epi16(a, n); }
    static T packU8(T a, T b) { return _mm256_packus_epi16(a, b); }
    // Each 32-bit part (within int16) repeated in the two 16-bit lanes of
    // its pixels: one shuffle for each of a (the low pairs of each half)
    // and b (the high pairs).
    static void repeatPerPixel(T a, T b, T* low, T* high) {
        const T repeat = _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1,
                                          0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13);
        *low = _mm256_shuffle_epi8(a, repeat);
        *high = _mm256_shuffle_epi8(b, repeat);
    }

    template <bool kStream>
    static void put(uint8_t* p, T v) {
        if (kStream) {
            _mm256_stream_si256(reinterpret_cast<T*>(p), v);
        } else {
            _mm256_storeu_si256(reinterpret_cast<T*>(p), v);
        }
    }

    template <RgbLayout kLayout, bool kStream>
    static void store(uint8_t* dst, const Components<Avx2>& px) {
        constexpr int kBytes = bytesPerPixelOf(kLayout);
        if constexpr (kBytes == 2) {
            // As in SSE2: 16-bit shifts, masks for each byte's own bits.
            const T top = kLayout == RgbLayout::kRGB16 ? px.c[0] : px.c[2];
            const T low = kLayout == RgbLayout::kRGB16 ? px.c[2] : px.c[0];
            const T g = px.c[1];
            const T lowBytes = _mm256_or_si256(
                _mm256_and_si256(_mm256_slli_epi16(g, 3), _mm256_set1_epi8(char(0xE0))),
                _mm256_and_si256(_mm256_srli_epi16(low, 3), _mm256_set1_epi8(0x1F)));
            const T highBytes =
                _mm256_or_si256(_mm256_and_si256(top, _mm256_set1_epi8(char(0xF8))),
                                _mm256_and_si256(_mm256_srli_epi16(g, 5), _mm256_set1_epi8(0x07)));
            put<kStream>(dst, _mm256_unpacklo_epi8(lowBytes, highBytes));
            put<kStream>(dst + 32, _mm256_unpackhi_epi8(lowBytes, highBytes));
            return;
        }
        if constexpr (kBytes == 3) {
            // Piece j of each half from the three components' shuffles; the
            // low halves hold output pieces 0-2, the high halves 3-5.
            const T* m = reinterpret_cast<const T*>(&kThreeByteShuffles);
            const auto piece = [&](int j) {
                const T s0 = _mm256_shuffle_epi8(px.c[componentAt(kLayout, 0)], m[0 * 3 + j]);
                const T s1 = _mm256_shuffle_epi8(px.c[componentAt(kLayout, 1)], m[1 * 3 + j]);
                const T s2 = _mm256_shuffle_epi8(px.c[componentAt(kLayout, 2)], m[2 * 3 + j]);
                return _mm256_or_si256(_mm256_or_si256(s0, s1), s2);
            };
            const T q0 = piece(0), q1 = piece(1), q2 = piece(2);
            put<kStream>(dst, _mm256_permute2x128_si256(q0, q1, 0x20));
            put<kStream>(dst + 32, _mm256_permute2x128_si256(q2, q0, 0x30));
            put<kStream>(dst + 64, _mm256_permute2x128_si256(q1, q2, 0x31));
            return;
        }
        const T opaque = _mm256_set1_epi8(char(0xFF));
        const auto byte = [&](int i) {
            const int c = componentAt(kLayout, i);
            return c == kOpaqueByte ? opaque : px.c[c];
        };
        const T b0 = byte(0), b1 = byte(1), b2 = byte(2), b3 = byte(3);
        const T lo01 = _mm256_unpacklo_epi8(b0, b1), hi01 = _mm256_unpackhi_epi8(b0, b1);
        const T lo23 = _mm256_unpacklo_epi8(b2, b3), hi23 = _mm256_unpackhi_epi8(b2, b3);
        put<kStream>(dst, _mm256_unpacklo_epi16(lo01, lo23));
        put<kStream>(dst + 32, _mm256_unpackhi_epi16(lo01, lo23));
        put<kStream>(dst + 64, _mm256_unpacklo_epi16(hi01, hi23));
        put<kStream>(dst + 96, _mm256_unpackhi_epi16(hi01, hi23));
    }
};

}  // namespace

template <RgbLayout kLayout>
void ycbcrToRgbBlock_avx2(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                          ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t count,
                          size_t rows, const RgbCoefficients& c) {
    x86ycc::block<Avx2, kLayout>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows,
                                 c);
}

template <RgbLayout kLayout>
void ycbcrToRgbBlockStream_avx2(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                                ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride,
                                size_t count, size_t rows, const RgbCoefficients& c) {
    x86ycc::block<Avx2, kLayout, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count,
                                       rows, c);
}

QUILLON_INSTANTIATE_RGB_BLOCKS(ycbcrToRgbBlock_avx2);
QUILLON_INSTANTIATE_RGB_BLOCKS(ycbcrToRgbBlockStream_avx2);

}  // namespace quillon

#endif  // __x86_64__
