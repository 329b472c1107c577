#if defined(__aarch64__)

#include <arm_neon.h>
#include <string.h>

#include "repack/nontemporal_neon.h"
#include "tile/tile_groups.h"
#include "tile/tile_groups_walk.h"

namespace quillon {

namespace {

inline uint32x4_t words(uint8x16_t v) { return vreinterpretq_u32_u8(v); }
inline uint64x2_t quads(uint8x16_t v) { return vreinterpretq_u64_u8(v); }
inline uint8x16_t bytes(uint32x4_t v) { return vreinterpretq_u8_u32(v); }
inline uint8x16_t bytes(uint64x2_t v) { return vreinterpretq_u8_u64(v); }
inline uint32_t load4(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

struct Neon {
    // A row in four 16-byte lanes, byte 16 j + b in lane j; split rows that
    // the loads can take apart come in already split (val[0], val[1] the
    // first bytes of pairs 0-15 and 16-31, val[2], val[3] the second bytes).
    struct Row {
        uint8x16x4_t v;
    };

    // As at SSE2 (tile_groups_sse2.cc): tile t holds bytes t W .. t W + W - 1
    // of row r at t W H + r W, and narrow tiles are read 16 bytes a tile, in
    // blocks of 16 / W rows, and transposed.
    template <int kMove, int kWidth>
    struct Gather {
        static constexpr int kBlockRows = kWidth >= 16 ? 1 : 16 / kWidth;
        // Whether block() hands split rows over already split.
        static constexpr bool kSplitByLoad = kMove == kMoveSplit && kWidth >= 32;

        static void block(const uint8_t* group, int tileRows, int r, Row* out) {
            const int64_t tile = int64_t{kWidth} * tileRows;
            if (kSplitByLoad) {
                // 32 contiguous bytes of the row: LD2 takes their pairs apart.
                const uint8x16x2_t lo = vld2q_u8(group + r * kWidth);
                const uint8x16x2_t hi =
                    vld2q_u8(group + (32 / kWidth) * tile + r * kWidth + 32 % kWidth);
                out[0].v = {{lo.val[0], hi.val[0], lo.val[1], hi.val[1]}};
            } else if (kWidth == 64) {
                out[0].v = vld1q_u8_x4(group + 64 * r);
            } else if (kWidth == 32) {
                const uint8x16x2_t lo = vld1q_u8_x2(group + 32 * r);
                const uint8x16x2_t hi = vld1q_u8_x2(group + tile + 32 * r);
                out[0].v = {{lo.val[0], lo.val[1], hi.val[0], hi.val[1]}};
            } else if (kWidth == 16) {
                const uint8_t* p = group + 16 * r;
                out[0].v = {{vld1q_u8(p), vld1q_u8(p + tile), vld1q_u8(p + 2 * tile),
                             vld1q_u8(p + 3 * tile)}};
            } else if (kWidth == 8) {
                // Two rows of tiles 2j and 2j + 1 give lane j of both rows.
                for (int j = 0; j < 4; ++j) {
                    const uint8_t* p = group + 2 * j * tile + 8 * r;
                    const uint64x2_t a = quads(vld1q_u8(p)), b = quads(vld1q_u8(p + tile));
                    out[0].v.val[j] = bytes(vzip1q_u64(a, b));
                    out[1].v.val[j] = bytes(vzip2q_u64(a, b));
                }
            } else if (tileRows == 4) {
                // Four 4 x 4 tiles side by side are 64 contiguous bytes, and
                // one LD4 of 4-byte elements hands out their four rows.
                for (int j = 0; j < 4; ++j) {
                    const uint32x4x4_t t =
                        vld4q_u32(reinterpret_cast<const uint32_t*>(group) + 16 * j);
                    for (int k = 0; k < 4; ++k) out[k].v.val[j] = bytes(t.val[k]);
                }
            } else {
                // Taller tiles of 4 bytes: four rows of four tiles, a 4 x 4
                // transpose of 4-byte rows.
                for (int j = 0; j < 4; ++j) {
                    const uint8_t* p = group + 4 * j * tile + 4 * r;
                    const uint32x4_t a = words(vld1q_u8(p)), b = words(vld1q_u8(p + tile));
                    const uint32x4_t c = words(vld1q_u8(p + 2 * tile));
                    const uint32x4_t d = words(vld1q_u8(p + 3 * tile));
                    const uint64x2_t ab02 = vreinterpretq_u64_u32(vtrn1q_u32(a, b));
                    const uint64x2_t ab13 = vreinterpretq_u64_u32(vtrn2q_u32(a, b));
                    const uint64x2_t cd02 = vreinterpretq_u64_u32(vtrn1q_u32(c, d));
                    const uint64x2_t cd13 = vreinterpretq_u64_u32(vtrn2q_u32(c, d));
                    out[0].v.val[j] = bytes(vtrn1q_u64(ab02, cd02));
                    out[1].v.val[j] = bytes(vtrn1q_u64(ab13, cd13));
                    out[2].v.val[j] = bytes(vtrn2q_u64(ab02, cd02));
                    out[3].v.val[j] = bytes(vtrn2q_u64(ab13, cd13));
                }
            }
        }

        static void one(const uint8_t* group, int tileRows, int r, Row* out) {
            const int64_t tile = int64_t{kWidth} * tileRows;
            for (int j = 0; j < 4; ++j) {
                const uint8_t* p = group + (16 / kWidth) * j * tile + kWidth * r;
                if (kWidth == 8) {
                    out->v.val[j] = vcombine_u8(vld1_u8(p), vld1_u8(p + tile));
                } else {
                    uint32x4_t v = vdupq_n_u32(load4(p));
                    v = vsetq_lane_u32(load4(p + tile), v, 1);
                    v = vsetq_lane_u32(load4(p + 2 * tile), v, 2);
                    v = vsetq_lane_u32(load4(p + 3 * tile), v, 3);
                    out->v.val[j] = bytes(v);
                }
            }
        }
    };

    template <int kMove, int kWidth, bool kStream>
    static void put(const Row& r, uint8_t* out, uint8_t* out2) {
        if (Gather<kMove, kWidth>::kSplitByLoad) {
            putSplit<kStream>(r.v, out, out2);
            return;
        }
        uint8x16x4_t v = r.v;
        if (kMove == kMoveSwap) {
            for (int j = 0; j < 4; ++j) v.val[j] = vrev16q_u8(v.val[j]);
        }
        if (kMove == kMoveSplit) {
            // Rows of tiles narrower than 32 bytes come in whole: UZP1 and
            // UZP2 take the even and the odd bytes of two lanes.
            const uint8x16x4_t s = {{vuzp1q_u8(v.val[0], v.val[1]), vuzp1q_u8(v.val[2], v.val[3]),
                                     vuzp2q_u8(v.val[0], v.val[1]), vuzp2q_u8(v.val[2], v.val[3])}};
            putSplit<kStream>(s, out, out2);
            return;
        }
        if (kStream) {
            storeNonTemporal(out, v.val[0], v.val[1]);
            storeNonTemporal(out + 32, v.val[2], v.val[3]);
        } else {
            // Lane by lane, which the compiler pairs (STP), rather than one
            // ST1 of four, whose registers must be consecutive and would
            // take moves after the transposes and LD4.
            for (int j = 0; j < 4; ++j) vst1q_u8(out + 16 * j, v.val[j]);
        }
    }

    template <bool kStream>
    static void putSplit(const uint8x16x4_t& s, uint8_t* out, uint8_t* out2) {
        if (kStream) {
            storeNonTemporal(out, s.val[0], s.val[1]);
            storeNonTemporal(out2, s.val[2], s.val[3]);
        } else {
            vst1q_u8(out, s.val[0]);
            vst1q_u8(out + 16, s.val[1]);
            vst1q_u8(out2, s.val[2]);
            vst1q_u8(out2 + 16, s.val[3]);
        }
    }
};

}  // namespace

template <int kMove, int kWidth>
void detileGroups_neon(const uint8_t* src, int64_t groups, int tileRows, int row, int rows,
                       uint8_t* dst, int64_t stride, uint8_t* dst2, int64_t stride2) {
    moveGroupsWith<Neon, kMove, kWidth, false>(src, groups, tileRows, row, rows, dst, stride, dst2,
                                               stride2);
}

template <int kMove, int kWidth>
void detileGroupsStream_neon(const uint8_t* src, int64_t groups, int tileRows, int row, int rows,
                             uint8_t* dst, int64_t stride, uint8_t* dst2, int64_t stride2) {
    moveGroupsStreamWith<Neon, kMove, kWidth>(src, groups, tileRows, row, rows, dst, stride, dst2,
                                              stride2);
}

QUILLON_INSTANTIATE_GROUP_KERNELS(detileGroups_neon);
QUILLON_INSTANTIATE_GROUP_KERNELS(detileGroupsStream_neon);

}  // namespace quillon

#endif  // __aarch64__
