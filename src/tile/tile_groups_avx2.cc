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
    // Bytes 32 h .. 32 h + 31 of the row in v[h].
    struct Row {
        __m256i v[2];
    };

    // As at SSE2 (tile_groups_sse2.cc): tile t holds bytes t W .. t W + W - 1
    // of row r at t W H + r W, and narrow tiles are read 16 bytes a tile, in
    // blocks of 16 / W rows that a transpose within each 128-bit half puts
    // in order. The two halves of a register come from tiles 16 / W apart.
    template <int kMove, int kWidth>
    struct Gather {
        static constexpr int kBlockRows = kWidth >= 16 ? 1 : 16 / kWidth;

        static void block(const uint8_t* group, int tileRows, int r, Row* out) {
            const int64_t tile = int64_t{kWidth} * tileRows;
            if (kWidth >= 32) {
                for (int h = 0; h < 2; ++h) {
                    out[0].v[h] =
                        load32(group + (32 * h / kWidth) * tile + r * kWidth + 32 * h % kWidth);
                }
            } else if (kWidth == 16) {
                for (int h = 0; h < 2; ++h) {
                    const uint8_t* p = group + 2 * h * tile + 16 * r;
                    out[0].v[h] = halves(load(p), load(p + tile));
                }
            } else if (kWidth == 8) {
                // Tiles 4h, 4h + 1 in the low half, 4h + 2, 4h + 3 in the high.
                for (int h = 0; h < 2; ++h) {
                    const uint8_t* p = group + 4 * h * tile + 8 * r;
                    const __m256i a = halves(load(p), load(p + 2 * tile));
                    const __m256i b = halves(load(p + tile), load(p + 3 * tile));
                    out[0].v[h] = _mm256_unpacklo_epi64(a, b);
                    out[1].v[h] = _mm256_unpackhi_epi64(a, b);
                }
            } else {
                // Tiles 8h .. 8h + 3 in the low halves, 8h + 4 .. 8h + 7 in
                // the high ones, each a 4 x 4 transpose.
                for (int h = 0; h < 2; ++h) {
                    const uint8_t* p = group + 8 * h * tile + 4 * r;
                    const __m256i a = halves(load(p), load(p + 4 * tile));
                    const __m256i b = halves(load(p + tile), load(p + 5 * tile));
                    const __m256i c = halves(load(p + 2 * tile), load(p + 6 * tile));
                    const __m256i d = halves(load(p + 3 * tile), load(p + 7 * tile));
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
            __m128i lane[4];
            for (int j = 0; j < 4; ++j) {
                const uint8_t* p = group + (16 / kWidth) * j * tile + kWidth * r;
                if (kWidth == 8) {
                    lane[j] = _mm_unpacklo_epi64(load8(p), load8(p + tile));
                } else {
                    lane[j] = _mm_unpacklo_epi64(
                        _mm_unpacklo_epi32(load4(p), load4(p + tile)),
                        _mm_unpacklo_epi32(load4(p + 2 * tile), load4(p + 3 * tile)));
                }
            }
            out->v[0] = halves(lane[0], lane[1]);
            out->v[1] = halves(lane[2], lane[3]);
        }
    };

    template <int kMove, int, bool kStream>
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
