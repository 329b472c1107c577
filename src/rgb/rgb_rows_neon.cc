#if defined(__aarch64__)

#include <arm_neon.h>

#include "repack/nontemporal_neon.h"
#include "rgb/rgb_rows.h"

// NEON (Armv8.0), 32 pixels a step, the rule of rgb_rows.h computed exactly:
//   Yq: the luma byte zipped with itself is Y * 257 in a 16-bit lane; the
//       widening multiply by yGain and the high halves of its products are
//       Yq.
//   Cq: each chroma byte C is taken as (C - 128) * 256, which fits a signed
//       16-bit lane, and the doubling multiply-accumulates add
//       512 * weight * (C - 128) for both bytes to 512 times the rule's sum
//       without the chroma's centre, (bias + 128 * (cb + cr)). The whole is
//       512 times the rule's sum, so its high 16 bits are that sum shifted
//       by 7, the rule's Cq; one transpose takes them, each twice, for the
//       two pixels of its pair. For the rule's coefficients every partial
//       sum lies within +-1.23 * 2^30 and every Cq within int16, so neither
//       the accumulation saturates nor the high half wraps.
//   the component: Yq + Cq with signed saturation, then one saturating
//       narrowing shift by 6, which is the clamp (saturation changes
//       nothing, as for the x86 kernels).
// Each pair's Cq serves its two pixels in both rows that share the chroma
// row. The interleaving stores give every byte order.

namespace quillon {

namespace {

constexpr int kOpaqueByte = 3;
// Which component sits at byte i of a pixel: 0, 1, 2 for R, G, B.
constexpr int componentAt(RgbLayout l, int i) {
    switch (l) {
        case RgbLayout::kRGBx:
        case RgbLayout::kRGBA:
        case RgbLayout::kRGB:
            return i;
        case RgbLayout::kBGRx:
        case RgbLayout::kBGRA:
        case RgbLayout::kBGR:
            return i == 3 ? kOpaqueByte : 2 - i;
        case RgbLayout::kxRGB:
        case RgbLayout::kARGB:
            return i == 0 ? kOpaqueByte : i - 1;
        case RgbLayout::kxBGR:
        case RgbLayout::kABGR:
            return i == 0 ? kOpaqueByte : 3 - i;
        default:
            return kOpaqueByte;
    }
}

// Inlined into the loops whatever the compiler thinks of their size: left
// to itself, clang kept the loops over the components and spilled their
// results to the stack, 5.6 instructions a pixel instead of about 2.
#define QUILLON_NEON_INLINE __attribute__((always_inline)) inline

struct Weights {
    uint16x8_t gain;
    // cb[0..2] in lanes 0-2, cr[0..2] in lanes 3-5: multiplied by lane.
    int16x8_t weights;
    int32x4_t bias[3];  // 512 (bias + 128 (cb + cr)), as above
    explicit Weights(const RgbCoefficients& c)
        : gain(vdupq_n_u16(static_cast<uint16_t>(c.yGain))), weights(vdupq_n_s16(0)) {
        for (int i = 0; i < 3; ++i) {
            const int64_t centred = int64_t{c.bias[i]} + 128 * (int64_t{c.cb[i]} + c.cr[i]);
            bias[i] = vdupq_n_s32(static_cast<int32_t>(centred * 512));
        }
        weights = vsetq_lane_s16(static_cast<int16_t>(c.cb[0]), weights, 0);
        weights = vsetq_lane_s16(static_cast<int16_t>(c.cb[1]), weights, 1);
        weights = vsetq_lane_s16(static_cast<int16_t>(c.cb[2]), weights, 2);
        weights = vsetq_lane_s16(static_cast<int16_t>(c.cr[0]), weights, 3);
        weights = vsetq_lane_s16(static_cast<int16_t>(c.cr[1]), weights, 4);
        weights = vsetq_lane_s16(static_cast<int16_t>(c.cr[2]), weights, 5);
    }
};

// Cq of one component for 16 pairs, each twice: part[g] for pixels
// 8g..8g+7 of the step.
struct ComponentParts {
    int16x8_t part[4];
};

// The chroma bytes of 16 pairs as (C - 128) * 256: first and second bytes,
// pairs 0-7 and 8-15.
struct CentredChroma {
    int16x8_t first0, first1, second0, second1;
};

template <int kI>
QUILLON_NEON_INLINE int16x8_t repeatedHighHalves(int32x4_t bias, int16x8_t first, int16x8_t second,
                                                 int16x8_t weights, bool high) {
    const int32x4_t sum =
        high ? vqdmlal_high_laneq_s16(vqdmlal_high_laneq_s16(bias, first, weights, kI), second,
                                      weights, kI + 3)
             : vqdmlal_laneq_s16(vqdmlal_laneq_s16(bias, vget_low_s16(first), weights, kI),
                                 vget_low_s16(second), weights, kI + 3);
    const int16x8_t halves = vreinterpretq_s16_s32(sum);
    return vtrn2q_s16(halves, halves);
}

template <int kI>
QUILLON_NEON_INLINE ComponentParts componentParts(const CentredChroma& c, const Weights& w) {
    return {{repeatedHighHalves<kI>(w.bias[kI], c.first0, c.second0, w.weights, false),
             repeatedHighHalves<kI>(w.bias[kI], c.first0, c.second0, w.weights, true),
             repeatedHighHalves<kI>(w.bias[kI], c.first1, c.second1, w.weights, false),
             repeatedHighHalves<kI>(w.bias[kI], c.first1, c.second1, w.weights, true)}};
}

struct ChromaParts {
    ComponentParts r, g, b;
};

QUILLON_NEON_INLINE ChromaParts chromaParts(const uint8_t* pairs, const Weights& w) {
    const uint8x16x2_t p = vld2q_u8(pairs);
    const int8x16_t first = vreinterpretq_s8_u8(veorq_u8(p.val[0], vdupq_n_u8(0x80)));
    const int8x16_t second = vreinterpretq_s8_u8(veorq_u8(p.val[1], vdupq_n_u8(0x80)));
    const CentredChroma c{vshll_n_s8(vget_low_s8(first), 8), vshll_high_n_s8(first, 8),
                          vshll_n_s8(vget_low_s8(second), 8), vshll_high_n_s8(second, 8)};
    return {componentParts<0>(c, w), componentParts<1>(c, w), componentParts<2>(c, w)};
}

// Yq of 8 pixels from their bytes repeated: the high halves of the products.
QUILLON_NEON_INLINE int16x8_t lumaPart(uint8x16_t repeated, uint16x8_t gain) {
    const uint16x8_t y = vreinterpretq_u16_u8(repeated);
    const uint32x4_t a = vmull_u16(vget_low_u16(y), vget_low_u16(gain));
    // UMULL2 itself: from the intrinsic clang moved the high half down
    // first, one instruction more for every 4 pixels.
    uint32x4_t b;
    asm("umull2 %0.4s, %1.8h, %2.8h" : "=w"(b) : "w"(y), "w"(gain));
    return vreinterpretq_s16_u16(vuzp2q_u16(vreinterpretq_u16_u32(a), vreinterpretq_u16_u32(b)));
}

// R, G and B of 16 pixels.
struct Components {
    uint8x16_t c[3];
};

QUILLON_NEON_INLINE uint8x16_t component(int16x8_t y0, int16x8_t y1, int16x8_t c0, int16x8_t c1) {
    return vqshrun_high_n_s16(vqshrun_n_s16(vqaddq_s16(y0, c0), 6), vqaddq_s16(y1, c1), 6);
}

// The 16 pixels that meet parts g0 and g0 + 1.
QUILLON_NEON_INLINE Components components(uint8x16_t y, const ChromaParts& p, int g0,
                                          const Weights& w) {
    const int16x8_t y0 = lumaPart(vzip1q_u8(y, y), w.gain);
    const int16x8_t y1 = lumaPart(vzip2q_u8(y, y), w.gain);
    return {{component(y0, y1, p.r.part[g0], p.r.part[g0 + 1]),
             component(y0, y1, p.g.part[g0], p.g.part[g0 + 1]),
             component(y0, y1, p.b.part[g0], p.b.part[g0 + 1])}};
}

// 16 pixels at dst. kStream: 2-byte pixels go out by STNP, once zipped.
// The 3- and 4-byte layouts keep their interleaving stores, which have no
// non-temporal form: gathered by table lookups for STNP instead, NV12 to
// BGRx at 1920 x 1080 counted 3.13 instructions a pixel against 2.49. Whole
// lines written in order are what the cores' write streaming looks for, so
// those lines are not read first either way.
template <RgbLayout kLayout, bool kStream>
QUILLON_NEON_INLINE void storeHalf(uint8_t* dst, const Components& px) {
    constexpr int kBytes = bytesPerPixelOf(kLayout);
    if constexpr (kBytes == 2) {
        const uint8x16_t top = kLayout == RgbLayout::kRGB16 ? px.c[0] : px.c[2];
        const uint8x16_t low = kLayout == RgbLayout::kRGB16 ? px.c[2] : px.c[0];
        const uint8x16_t g = px.c[1];
        const uint8x16_t lowBytes = vsriq_n_u8(vshlq_n_u8(g, 3), low, 3);
        const uint8x16_t highBytes = vsriq_n_u8(top, g, 5);
        if (kStream) {
            storeNonTemporal(dst, vzip1q_u8(lowBytes, highBytes), vzip2q_u8(lowBytes, highBytes));
        } else {
            vst2q_u8(dst, (uint8x16x2_t{{lowBytes, highBytes}}));
        }
        return;
    }
    if constexpr (kBytes == 3) {
        const uint8x16x3_t bytes = {{px.c[componentAt(kLayout, 0)], px.c[componentAt(kLayout, 1)],
                                     px.c[componentAt(kLayout, 2)]}};
        vst3q_u8(dst, bytes);
        return;
    }
    const uint8x16_t opaque = vdupq_n_u8(0xFF);
    const auto byte = [&](int i) {
        const int c = componentAt(kLayout, i);
        return c == kOpaqueByte ? opaque : px.c[c];
    };
    vst4q_u8(dst, (uint8x16x4_t{{byte(0), byte(1), byte(2), byte(3)}}));
}

template <RgbLayout kLayout, bool kStream>
QUILLON_NEON_INLINE void store(uint8_t* dst, const Components& first, const Components& second) {
    constexpr int kBytes = bytesPerPixelOf(kLayout);
    storeHalf<kLayout, kStream>(dst, first);
    storeHalf<kLayout, kStream>(dst + 16 * kBytes, second);
}

constexpr size_t kStep = 32;

// The first `whole` pixels (a multiple of kStep) of one or two rows that
// share a chroma row, the chroma parts worked out once for both. Long rows
// fetch their three streams 8 KiB ahead, as the RGB565 kernels do.
template <RgbLayout kLayout, bool kStream, bool kBoth, bool kPrefetch>
QUILLON_NEON_INLINE void rowPair(const uint8_t* luma0, const uint8_t* luma1, const uint8_t* pairs,
                                 uint8_t* dst0, uint8_t* dst1, size_t whole, const Weights& w) {
    constexpr size_t kBytes = bytesPerPixelOf(kLayout);
    for (size_t x = 0; x < whole; x += kStep) {
        if (kPrefetch) {
            __builtin_prefetch(pairs + x + 8192);
            __builtin_prefetch(luma0 + x + 8192);
            if (kBoth) __builtin_prefetch(luma1 + x + 8192);
        }
        const ChromaParts p = chromaParts(pairs + x, w);
        const auto row = [&](const uint8_t* y, uint8_t* out) {
            store<kLayout, kStream>(out + kBytes * x, components(vld1q_u8(y + x), p, 0, w),
                                    components(vld1q_u8(y + x + 16), p, 2, w));
        };
        row(luma0, dst0);
        if (kBoth) row(luma1, dst1);
    }
}

template <RgbLayout kLayout, bool kStream, bool kPrefetch>
void wholeRows(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
               ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t whole, size_t rows,
               const Weights& weights) {
    // A copy of its own, which no store can reach: held in registers rather
    // than read again after every store.
    const Weights w = weights;
    size_t i = 0;
    for (; i + 1 < rows;
         i += 2, luma += 2 * lumaStride, pairs += pairsStride, dst += 2 * dstStride) {
        rowPair<kLayout, kStream, true, kPrefetch>(luma, luma + lumaStride, pairs, dst,
                                                   dst + dstStride, whole, w);
    }
    if (i < rows) {
        rowPair<kLayout, kStream, false, kPrefetch>(luma, nullptr, pairs, dst, nullptr, whole, w);
    }
}

template <RgbLayout kLayout, bool kStream>
void wholeRowsFetching(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                       ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t whole,
                       size_t rows, const Weights& w) {
    if (whole >= 256) {
        wholeRows<kLayout, kStream, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride,
                                          whole, rows, w);
    } else {
        wholeRows<kLayout, kStream, false>(luma, lumaStride, pairs, pairsStride, dst, dstStride,
                                           whole, rows, w);
    }
}

// Whole steps of every row, then each row's last pixels, fewer than a step,
// by the scalar kernel from the same offsets; a step reads and writes only
// its own pixels' bytes. kStream: non-temporal stores for 2-byte pixels
// where every row starts on a cache line, so that each step fills whole
// lines (see storeHalf for the others).
template <RgbLayout kLayout, bool kStream>
void block(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs, ptrdiff_t pairsStride,
           uint8_t* dst, ptrdiff_t dstStride, size_t count, size_t rows, const RgbCoefficients& c) {
    const size_t whole = count / kStep * kStep;
    if (whole != 0) {
        const Weights w(c);
        bool streamed = false;
        if constexpr (kStream && bytesPerPixelOf(kLayout) == 2) {
            streamed =
                ((reinterpret_cast<uintptr_t>(dst) | static_cast<uintptr_t>(dstStride)) & 63) == 0;
            if (streamed) {
                wholeRowsFetching<kLayout, true>(luma, lumaStride, pairs, pairsStride, dst,
                                                 dstStride, whole, rows, w);
            }
        }
        if (!streamed) {
            wholeRowsFetching<kLayout, false>(luma, lumaStride, pairs, pairsStride, dst, dstStride,
                                              whole, rows, w);
        }
    }
    if (whole == count) return;
    constexpr size_t kBytes = bytesPerPixelOf(kLayout);
    ycbcrToRgbBlock_scalar<kLayout>(luma + whole, lumaStride, pairs + whole, pairsStride,
                                    dst + kBytes * whole, dstStride, count - whole, rows, c);
}

}  // namespace

template <RgbLayout kLayout>
void ycbcrToRgbBlock_neon(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                          ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t count,
                          size_t rows, const RgbCoefficients& c) {
    block<kLayout, false>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows, c);
}

template <RgbLayout kLayout>
void ycbcrToRgbBlockStream_neon(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                                ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride,
                                size_t count, size_t rows, const RgbCoefficients& c) {
    block<kLayout, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows, c);
}

QUILLON_INSTANTIATE_RGB_BLOCKS(ycbcrToRgbBlock_neon);
QUILLON_INSTANTIATE_RGB_BLOCKS(ycbcrToRgbBlockStream_neon);

}  // namespace quillon

#endif  // __aarch64__
