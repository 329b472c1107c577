#if defined(__x86_64__)

#include <emmintrin.h>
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

template <bool kStream>
inline void store(uint8_t* p, __m128i v) {
    if (kStream) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
}

struct Sse2 {
    // Byte 16 j + b of the row in lane j.
    struct Row {
        __m128i v[4];
    };

    // Row r of a group: tile t holds bytes t W .. t W + W - 1 of it at
    // t W H + r W. A 16-byte load spans 16 / W rows of one tile, so narrow
    // tiles are read in blocks of that many rows and transposed; the rows
    // left over take W bytes a tile.
    template <int kMove, int kWidth>
    struct Gather {
        static constexpr int kBlockRows = kWidth >= 16 ? 1 : 16 / kWidth;

        static void block(const uint8_t* group, int tileRows, int r, Row* out) {
            const int64_t tile = int64_t{kWidth} * tileRows;
            if (kWidth >= 16) {
                for (int j = 0; j < 4; ++j) {
                    out[0].v[j] =
                        load(group + (16 * j / kWidth) * tile + r * kWidth + 16 * j % kWidth);
                }
            } else if (kWidth == 8) {
                // Two rows of tiles 2j and 2j + 1 give lane j of both rows.
                for (int j = 0; j < 4; ++j) {
                    const __m128i a = load(group + 2 * j * tile + 8 * r);
                    const __m128i b = load(group + (2 * j + 1) * tile + 8 * r);
                    out[0].v[j] = _mm_unpacklo_epi64(a, b);
                    out[1].v[j] = _mm_unpackhi_epi64(a, b);
                }
            } else {
                // Four rows of tiles 4j .. 4j + 3; a 4 x 4 transpose of their
                // 4-byte rows gives lane j of the four rows.
                for (int j = 0; j < 4; ++j) {
                    const uint8_t* p = group + 4 * j * tile + 4 * r;
                    const __m128i a = load(p), b = load(p + tile);
                    const __m128i c = load(p + 2 * tile), d = load(p + 3 * tile);
                    const __m128i ab01 = _mm_unpacklo_epi32(a, b), ab23 = _mm_unpackhi_epi32(a, b);
                    const __m128i cd01 = _mm_unpacklo_epi32(c, d), cd23 = _mm_unpackhi_epi32(c, d);
                    out[0].v[j] = _mm_unpacklo_epi64(ab01, cd01);
                    out[1].v[j] = _mm_unpackhi_epi64(ab01, cd01);
                    out[2].v[j] = _mm_unpacklo_epi64(ab23, cd23);
                    out[3].v[j] = _mm_unpackhi_epi64(ab23, cd23);
                }
            }
        }

        static void one(const uint8_t* group, int tileRows, int r, Row* out) {
            const int64_t tile = int64_t{kWidth} * tileRows;
            for (int j = 0; j < 4; ++j) {
                const uint8_t* p = group + (16 / kWidth) * j * tile + kWidth * r;
                if (kWidth == 8) {
                    out->v[j] = _mm_unpacklo_epi64(load8(p), load8(p + tile));
                } else {
                    out->v[j] = _mm_unpacklo_epi64(
                        _mm_unpacklo_epi32(load4(p), load4(p + tile)),
                        _mm_unpacklo_epi32(load4(p + 2 * tile), load4(p + 3 * tile)));
                }
            }
        }
    };

    template <int kMove, int, bool kStream>
    static void put(const Row& r, uint8_t* out, uint8_t* out2) {
        if (kMove == kMoveCopy) {
            for (int j = 0; j < 4; ++j) store<kStream>(out + 16 * j, r.v[j]);
        } else if (kMove == kMoveSwap) {
            // No byte shuffle before SSSE3: a pair is a 16-bit lane, and its
            // two bytes trade places by shifts.
            for (int j = 0; j < 4; ++j) {
                store<kStream>(out + 16 * j,
                               _mm_or_si128(_mm_slli_epi16(r.v[j], 8), _mm_srli_epi16(r.v[j], 8)));
            }
        } else {
            // Every lane below 256 after the mask or the shift, so the
            // saturating pack keeps it exact.
            const __m128i lowBytes = _mm_set1_epi16(0x00FF);
            for (int j = 0; j < 2; ++j) {
                const __m128i a = r.v[2 * j], b = r.v[2 * j + 1];
                store<kStream>(out + 16 * j, _mm_packus_epi16(_mm_and_si128(a, lowBytes),
                                                              _mm_and_si128(b, lowBytes)));
                store<kStream>(out2 + 16 * j,
                               _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)));
            }
        }
    }
};

}  // namespace

template <int kMove, int kWidth>
void detileGroups_sse2(const uint8_t* src, int64_t groups, int tileRows, int row, int rows,
                       uint8_t* dst, int64_t stride, uint8_t* dst2, int64_t stride2) {
    moveGroupsWith<Sse2, kMove, kWidth, false>(src, groups, tileRows, row, rows, dst, stride, dst2,
                                               stride2);
}

template <int kMove, int kWidth>
void detileGroupsStream_sse2(const uint8_t* src, int64_t groups, int tileRows, int row, int rows,
                             uint8_t* dst, int64_t stride, uint8_t* dst2, int64_t stride2) {
    moveGroupsStreamWith<Sse2, kMove, kWidth>(src, groups, tileRows, row, rows, dst, stride, dst2,
                                              stride2);
}

QUILLON_INSTANTIATE_GROUP_KERNELS(detileGroups_sse2);
QUILLON_INSTANTIATE_GROUP_KERNELS(detileGroupsStream_sse2);

}  // namespace quillon

#endif  // __x86_64__
