#if defined(__x86_64__)

#include <immintrin.h>
#include <string.h>

#include "tile/tile_groups.h"
#include "tile/tile_groups_walk.h"

namespace quillon {

namespace {

inline __m128i load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline __m128i load8(const uint8_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline __m128i load4(const uint8_t* p) {
    int32_t v;
    memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
inline __m256i load32(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
// lo in the low half, hi in the high half.
inline __m256i halves(__m128i lo, __m128i hi) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

template <bool kStream>
inline void store(uint8_t* p, __m256i v) {
    if (kStream) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
}

struct Avx2 {
    // The row's four 16-byte quarters q0 .. q3, two to a register: in order
    // (v[0] = q0 q1, v[1] = q2 q3), or, for split rows of narrow tiles,
    // apart (v[0] = q0 q2, v[1] = q1 q3), where a pack within each half then
    // leaves each plane's bytes in order with no permute across them.
    struct Row {
        __m256i v[2];
    };

    // As at SSE2 (tile_groups_sse2.cc): tile t holds bytes t W .. t W + W - 1
    // of row r at t W H + r W, and narrow tiles are read 16 bytes a tile, in
    // blocks of 16 / W rows that a transpose within each half puts in order.
    template <int kMove, int kWidth>
    struct Gather {
        static constexpr int kBlockRows = kWidth >= 16 ? 1 : 16 / kWidth;
        static constexpr bool kApart = kMove == kMoveSplit && kWidth <= 16;
        // The quarters of the low and the high half of v[h].
        static constexpr int low(int h) { return kApart ? h : 2 * h; }
        static constexpr int high(int h) { return kApart ? h + 2 : 2 * h + 1; }

        static void block(const uint8_t* group, int tileRows, int r, Row* out) {
            const int64_t tile = int64_t{kWidth} * tileRows;
            // Quarter q starts in tile 16 q / W.
            const auto at = [&](int q) { return group + (16 * q / kWidth) * tile; };
            if (kWidth >= 32) {
                for (int h = 0; h < 2; ++h) {
                    out[0].v[h] = load32(at(2 * h) + r * kWidth + 32 * h % kWidth);
                }
            } else if (kWidth == 16) {
                for (int h = 0; h < 2; ++h) {
                    out[0].v[h] = halves(load(at(low(h)) + 16 * r), load(at(high(h)) + 16 * r));
                }
            } else if (kWidth == 8) {
                // Two rows of each quarter's two tiles.
                for (int h = 0; h < 2; ++h) {
                    const uint8_t* lo = at(low(h)) + 8 * r;
                    const uint8_t* hi = at(high(h)) + 8 * r;
                    const __m256i a = halves(load(lo), load(hi));
                    const __m256i b = halves(load(lo + tile), load(hi + tile));
                    out[0].v[h] = _mm256_unpacklo_epi64(a, b);
                    out[1].v[h] = _mm256_unpackhi_epi64(a, b);
                }
            } else {
                // Four rows of each quarter's four tiles, a 4 x 4 transpose.
                for (int h = 0; h < 2; ++h) {
                    const uint8_t* lo = at(low(h)) + 4 * r;
                    const uint8_t* hi = at(high(h)) + 4 * r;
                    const __m256i a = halves(load(lo), load(hi));
                    const __m256i b = halves(load(lo + tile), load(hi + tile));
                    const __m256i c = halves(load(lo + 2 * tile), load(hi + 2 * tile));
                    const __m256i d = halves(load(lo + 3 * tile), load(hi + 3 * tile));
                    const __m256i ab01 = _mm256_unpacklo_epi32(a, b);
                    const __m256i ab23 = _mm256_unpackhi_epi32(a, b);
                    const __m256i cd01 = _mm256_unpacklo_epi32(c, d);
                    const __m256i cd23 = _mm256_unpackhi_epi32(c, d);
                    out[0].v[h] = _mm256_unpacklo_epi64(ab01, cd01);
                    out[1].v[h] = _mm256_unpackhi_epi64(ab01, cd01);
                    out[2].v[h] = _mm256_unpacklo_epi64(ab23, cd23);
                    out[3].v[h] = _mm256_unpackhi_epi64(ab23, cd23);
                }
            }
        }

        static void one(const uint8_t* group, int tileRows, int r, Row* out) {
            const int64_t tile = int64_t{kWidth} * tileRows;
            __m128i quarter[4];
            for (int q = 0; q < 4; ++q) {
                const uint8_t* p = group + (16 / kWidth) * q * tile + kWidth * r;
                if (kWidth == 8) {
                    quarter[q] = _mm_unpacklo_epi64(load8(p), load8(p + tile));
                } else {
                    quarter[q] = _mm_unpacklo_epi64(
                        _mm_unpacklo_epi32(load4(p), load4(p + tile)),
                        _mm_unpacklo_epi32(load4(p + 2 * tile), load4(p + 3 * tile)));
                }
            }
            for (int h = 0; h < 2; ++h) out->v[h] = halves(quarter[low(h)], quarter[high(h)]);
        }
    };

    template <int kMove, int kWidth, bool kStream>
    static void put(const Row& r, uint8_t* out, uint8_t* out2) {
        if (kMove == kMoveCopy) {
            store<kStream>(out, r.v[0]);
            store<kStream>(out + 32, r.v[1]);
        } else if (kMove == kMoveSwap) {
            const __m256i swap =
                _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2,
                                 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
            store<kStream>(out, _mm256_shuffle_epi8(r.v[0], swap));
            store<kStream>(out + 32, _mm256_shuffle_epi8(r.v[1], swap));
        } else if (Gather<kMove, kWidth>::kApart) {
            // Quarters apart: packing each half's masked or shifted pairs
            // gives a plane's 16 bytes of q0, q1, then those of q2, q3.
            const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
            store<kStream>(out, _mm256_packus_epi16(_mm256_and_si256(r.v[0], lowBytes),
                                                    _mm256_and_si256(r.v[1], lowBytes)));
            store<kStream>(out2, _mm256_packus_epi16(_mm256_srli_epi16(r.v[0], 8),
                                                     _mm256_srli_epi16(r.v[1], 8)));
        } else {
            // As splitTile_avx2: each half's first bytes gathered low, second
            // bytes high; pairing the 64-bit quarters of the two and one
            // permute put each plane's 32 bytes in order.
            const __m256i apart =
                _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15, 0, 2, 4, 6,
                                 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
            const __m256i a = _mm256_shuffle_epi8(r.v[0], apart);
            const __m256i b = _mm256_shuffle_epi8(r.v[1], apart);
            store<kStream>(out, _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(a, b), 0xD8));
            store<kStream>(out2, _mm256_permute4x64_epi64(_mm256_unpackhi_epi64(a, b), 0xD8));
        }
    }
};

}  // namespace

template <int kMove, int kWidth>
void detileGroups_avx2(const uint8_t* src, int64_t groups, int tileRows, int row, int rows,
                       uint8_t* dst, int64_t stride, uint8_t* dst2, int64_t stride2) {
    moveGroupsWith<Avx2, kMove, kWidth, false>(src, groups, tileRows, row, rows, dst, stride, dst2,
                                               stride2);
}

template <int kMove, int kWidth>
void detileGroupsStream_avx2(const uint8_t* src, int64_t groups, int tileRows, int row, int rows,
                             uint8_t* dst, int64_t stride, uint8_t* dst2, int64_t stride2) {
    moveGroupsStreamWith<Avx2, kMove, kWidth>(src, groups, tileRows, row, rows, dst, stride, dst2,
                                              stride2);
}

QUILLON_INSTANTIATE_GROUP_KERNELS(detileGroups_avx2);
QUILLON_INSTANTIATE_GROUP_KERNELS(detileGroupsStream_avx2);

}  // namespace quillon

#endif  // __x86_64__
