#if defined(__aarch64__)

#include <arm_neon.h>

#include "rgb/rgb565_rows.h"

// With the standard clamp table a component is clamp(floor(sum / 256), 0, 255):
// truncation and flooring differ only for negative sums, which clamp to 0
// either way. Each sum splits exactly into 256 times a small integer plus a
// remainder below 2^16 (298 = 256 + 42, 409 = 256 + 153, 517 = 512 + 5,
// -100 = -256 + 156, -208 = -256 + 48), so with P, Q the pair's bytes:
//   red   = Y + Q - 224     + ((42 Y + 153 Q + 224) >> 8)
//   green = Y - P - Q + 135 + ((42 Y + 156 P + 48 Q + 96) >> 8)
//   blue  = Y + 2 P - 278   + ((42 Y + 5 P + 224) >> 8)
// all in 16-bit lanes: the remainders stay below 62827 and the results within
// -375..534. The chroma parts are computed once per pair. Tables other than
// the clamp are read entry by entry at indices the same split gives.

namespace quillon {

namespace {

// What a pair contributes to one component: `add` joins 42 Y before the
// shift, `base` is added after it.
struct Term {
    uint16x8_t add;
    uint16x8_t base;
};

struct PairTerms {
    Term red, green, blue;
};

PairTerms pairTerms(uint8x8_t p, uint8x8_t q) {
    PairTerms t;
    t.red.add = vmlal_u8(vdupq_n_u16(224), q, vdup_n_u8(153));
    t.red.base = vsubl_u8(q, vdup_n_u8(224));  // Q - 224, as a 16-bit two's complement
    t.green.add = vmlal_u8(vmlal_u8(vdupq_n_u16(96), p, vdup_n_u8(156)), q, vdup_n_u8(48));
    t.green.base = vsubw_u8(vsubw_u8(vdupq_n_u16(135), p), q);
    t.blue.add = vmlal_u8(vdupq_n_u16(224), p, vdup_n_u8(5));
    t.blue.base = vmlal_u8(vdupq_n_u16(static_cast<uint16_t>(-278)), p, vdup_n_u8(2));
    return t;
}

// The component in the top 8 bits of a lane (0xFFFF when it clamps high), so
// that shift-and-insert can pack the fields.
uint16x8_t component(uint8x8_t y, uint16x8_t y42, const Term& t) {
    uint16x8_t sum = vaddw_u8(t.base, y);
    sum = vsraq_n_u16(sum, vaddq_u16(y42, t.add), 8);
    return vqshluq_n_s16(vreinterpretq_s16_u16(sum), 8);
}

// For any table, the table index of a component: the sum divided by 256
// truncating toward zero. The split gives floor(sum / 256) and, in the low
// byte of the remainder, sum mod 256; a negative sum that is not a multiple
// of 256 truncates one above its floor.
int16x8_t tableIndex(uint8x8_t y, uint16x8_t y42, const Term& t) {
    const uint16x8_t rest = vaddq_u16(y42, t.add);
    const int16x8_t floor = vreinterpretq_s16_u16(vsraq_n_u16(vaddw_u8(t.base, y), rest, 8));
    const uint16x8_t roundsUp = vandq_u16(vcltzq_s16(floor), vtstq_u16(rest, vdupq_n_u16(0xFF)));
    return vsubq_s16(floor, vreinterpretq_s16_u16(roundsUp));  // a true lane is -1
}

// The entries of eight indices, in the top 8 bits of each lane. There is no
// gather: the entries are read one by one.
uint16x8_t lookUp(int16x8_t index, const uint8_t* table) {
    int16_t at[8];
    uint8_t entry[8];
    vst1q_s16(at, index);
    for (int i = 0; i < 8; ++i) entry[i] = table[at[i]];
    return vshll_n_u8(vld1_u8(entry), 8);
}

// Eight pixels sharing the terms lane by lane, the clamp computed for the
// standard table or every component looked up in any other. The SP128M rule
// is the tiled rule on the exchanged bytes with its top and low fields
// exchanged.
template <bool kExchanged, bool kLookUp>
uint16x8_t pixels(uint8x8_t y, const PairTerms& t, const uint8_t* table) {
    const uint16x8_t y42 = vmull_u8(y, vdup_n_u8(42));
    uint16x8_t red, green, blue;
    if (kLookUp) {
        red = lookUp(tableIndex(y, y42, t.red), table);
        green = lookUp(tableIndex(y, y42, t.green), table);
        blue = lookUp(tableIndex(y, y42, t.blue), table);
    } else {
        red = component(y, y42, t.red);
        green = component(y, y42, t.green);
        blue = component(y, y42, t.blue);
    }
    const uint16x8_t top = kExchanged ? blue : red;
    const uint16x8_t low = kExchanged ? red : blue;
    return vsriq_n_u16(vsriq_n_u16(top, green, 5), low, 11);
}

// Even and odd pixels back in order, low byte first: 16 pixels at dst. A
// streaming store pair takes them once zipped, since there is no
// non-temporal form of the interleaving store.
template <bool kStream>
void storePixels(uint8_t* dst, const uint16x8x2_t& p) {
    if (kStream) {
        const uint16x8_t a = vzip1q_u16(p.val[0], p.val[1]);
        const uint16x8_t b = vzip2q_u16(p.val[0], p.val[1]);
        asm volatile("stnp %q0, %q1, [%2]" : : "w"(a), "w"(b), "r"(dst) : "memory");
    } else {
        vst2q_u16(reinterpret_cast<uint16_t*>(dst), p);
    }
}

// 32 pixels of one row from the terms of their 16 pairs. Even and odd
// pixels are loaded apart, so that lane j of each meets pair j; interleaving
// stores put them back in order.
template <bool kExchanged, bool kLookUp, bool kStream>
void store32(uint8_t* dst, const uint8_t* luma, const PairTerms& lo, const PairTerms& hi,
             const uint8_t* table) {
    const uint8x16x2_t y = vld2q_u8(luma);
    uint16x8x2_t first, second;
    first.val[0] = pixels<kExchanged, kLookUp>(vget_low_u8(y.val[0]), lo, table);
    first.val[1] = pixels<kExchanged, kLookUp>(vget_low_u8(y.val[1]), lo, table);
    second.val[0] = pixels<kExchanged, kLookUp>(vget_high_u8(y.val[0]), hi, table);
    second.val[1] = pixels<kExchanged, kLookUp>(vget_high_u8(y.val[1]), hi, table);
    storePixels<kStream>(dst, first);
    storePixels<kStream>(dst + 32, second);
}

// Two frame rows that share their chroma row (luma1 null for a lone row):
// the pair terms are worked out once for both.
template <bool kExchanged, bool kLookUp, bool kStream>
void rowPair(const uint8_t* luma0, const uint8_t* luma1, const uint8_t* pairs, uint8_t* dst0,
             uint8_t* dst1, size_t count, const uint8_t* clipTable) {
    // Long rows are fetched 8 KiB ahead in all three streams, as the x86
    // kernels do; a tile's short rows are fetched by the tile walk.
    const bool prefetch = count >= 256;
    size_t x = 0;
    for (; x + 32 <= count; x += 32) {
        if (prefetch) {
            __builtin_prefetch(pairs + x + 8192);
            __builtin_prefetch(luma0 + x + 8192);
            if (luma1 != nullptr) __builtin_prefetch(luma1 + x + 8192);
        }
        const uint8x16x2_t c = vld2q_u8(pairs + x);
        const uint8x16_t p = kExchanged ? c.val[1] : c.val[0];
        const uint8x16_t q = kExchanged ? c.val[0] : c.val[1];
        const PairTerms lo = pairTerms(vget_low_u8(p), vget_low_u8(q));
        const PairTerms hi = pairTerms(vget_high_u8(p), vget_high_u8(q));
        store32<kExchanged, kLookUp, kStream>(dst0 + 2 * x, luma0 + x, lo, hi, clipTable);
        if (luma1 != nullptr)
            store32<kExchanged, kLookUp, kStream>(dst1 + 2 * x, luma1 + x, lo, hi, clipTable);
    }
    scalarRest<kExchanged>(luma0 + x, pairs + x, dst0 + 2 * x, count - x, clipTable);
    if (luma1 != nullptr) {
        scalarRest<kExchanged>(luma1 + x, pairs + x, dst1 + 2 * x, count - x, clipTable);
    }
}

template <bool kExchanged, bool kLookUp, bool kStream = false>
void block(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs, ptrdiff_t pairsStride,
           uint8_t* dst, ptrdiff_t dstStride, size_t count, size_t rows, const uint8_t* clipTable) {
    for (size_t i = 0; i < rows;
         i += 2, luma += 2 * lumaStride, pairs += pairsStride, dst += 2 * dstStride) {
        const bool both = i + 1 < rows;
        rowPair<kExchanged, kLookUp, kStream>(luma, both ? luma + lumaStride : nullptr, pairs, dst,
                                              dst + dstStride, count, clipTable);
    }
}

// Streaming pays only where each 64-byte step fills whole cache lines, that
// is where every row starts on one.
template <bool kExchanged>
void blockStream(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                 ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t count,
                 size_t rows, const uint8_t* clipTable) {
    if (((reinterpret_cast<uintptr_t>(dst) | static_cast<uintptr_t>(dstStride)) & 63) == 0) {
        block<kExchanged, false, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count,
                                       rows, clipTable);
    } else {
        block<kExchanged, false>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows,
                                 clipTable);
    }
}

}  // namespace

QUILLON_RGB565_BLOCK(cbCrToRgb565Block_neon) {
    block<false, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows,
                       clipTable);
}

QUILLON_RGB565_BLOCK(crCbToBgr565Block_neon) {
    block<true, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows, clipTable);
}

QUILLON_RGB565_BLOCK(cbCrToRgb565BlockClamp_neon) {
    block<false, false>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows,
                        clipTable);
}

QUILLON_RGB565_BLOCK(crCbToBgr565BlockClamp_neon) {
    block<true, false>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows,
                       clipTable);
}

QUILLON_RGB565_BLOCK(cbCrToRgb565BlockClampStream_neon) {
    blockStream<false>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows,
                       clipTable);
}

QUILLON_RGB565_BLOCK(crCbToBgr565BlockClampStream_neon) {
    blockStream<true>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows, clipTable);
}

}  // namespace quillon

#endif  // __aarch64__
