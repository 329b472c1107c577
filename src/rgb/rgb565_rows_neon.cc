#if defined(__aarch64__)

#include <arm_neon.h>

#include "repack/nontemporal_neon.h"
#include "rgb/rgb565_rows.h"

// With the standard clamp table a component is clamp(floor(sum / 256), 0, 255)
// of a sum 298 Y + C, where C comes from the pair (P, Q its bytes):
//   red   C = 409 Q - 57120
//   green C = 34656 - 100 P - 208 Q
//   blue  C = 517 P - 70944
// (truncation and flooring differ only for negative sums, which clamp to 0
// either way). 298 Y is even, so the sum's lowest bit never carries into
// bit 8: floor(sum / 256) = floor((149 Y + floor(C / 2)) / 128). That sum of
// halves is held in a signed 16-bit lane as (149 Y - 8192) + (floor(C / 2) +
// 8192), both of which fit, added with signed saturation; the saturating
// narrowing shift by 7 then floors, clamps to 0..255 and narrows at once.
// Saturation is exact here: a sum that reaches 32767 gives 255 either way,
// and one below -32768 gives 0. Blue's half ranges over more than 16 bits
// (-35472..30445), so it is added in two parts: 256 P - 32768, then
// 2 P + P / 2 + 5488, which is never negative. A first sum that saturates
// high stays there, and one that saturates low ends below 0 either way.
// The chroma parts are computed once per pair, in wrapping 16-bit lanes
// (the results fit, so the wraps cancel). Tables other than the clamp are
// looked up with TBL and TBX, below.

namespace quillon {

namespace {

// The chroma parts of 16 pairs, lanes 0-7 in [0] and 8-15 in [1]: what the
// pair adds to 149 Y - 8192 for red and green, and blue's two parts.
struct PairTerms {
    int16x8_t red[2], green[2], blue[2], blueRest[2];
};

PairTerms pairTerms(uint8x16_t p, uint8x16_t q) {
    const uint8x16_t halfP = vshrq_n_u8(p, 1);
    const uint8x16_t halfQ = vshrq_n_u8(q, 1);
    // 256 P - 32768: P with its top bit flipped, in the high byte.
    const uint8x16_t flippedP = veorq_u8(p, vdupq_n_u8(0x80));
    PairTerms t;
    // floor((409 Q - 57120) / 2) + 8192 = 204 Q + Q / 2 - 20368.
    const uint16x8_t redBase = vdupq_n_u16(static_cast<uint16_t>(-20368));
    t.red[0] = vreinterpretq_s16_u16(vaddw_u8(
        vmlal_u8(redBase, vget_low_u8(q), vdup_n_u8(204)), vget_low_u8(halfQ)));
    t.red[1] = vreinterpretq_s16_u16(
        vaddw_high_u8(vmlal_high_u8(redBase, q, vdupq_n_u8(204)), halfQ));
    // (34656 - 100 P - 208 Q) / 2 + 8192 = 25520 - 50 P - 104 Q.
    const uint16x8_t greenBase = vdupq_n_u16(25520);
    t.green[0] = vreinterpretq_s16_u16(vmlsl_u8(
        vmlsl_u8(greenBase, vget_low_u8(p), vdup_n_u8(50)), vget_low_u8(q), vdup_n_u8(104)));
    t.green[1] = vreinterpretq_s16_u16(vmlsl_high_u8(
        vmlsl_high_u8(greenBase, p, vdupq_n_u8(50)), q, vdupq_n_u8(104)));
    // floor((517 P - 70944) / 2) + 8192 = (256 P - 32768) + (2 P + P / 2 + 5488).
    t.blue[0] = vreinterpretq_s16_u16(vshll_n_u8(vget_low_u8(flippedP), 8));
    t.blue[1] = vreinterpretq_s16_u16(vshll_high_n_u8(flippedP, 8));
    const uint16x8_t blueBase = vdupq_n_u16(5488);
    t.blueRest[0] = vreinterpretq_s16_u16(vaddw_u8(
        vmlal_u8(blueBase, vget_low_u8(p), vdup_n_u8(2)), vget_low_u8(halfP)));
    t.blueRest[1] = vreinterpretq_s16_u16(
        vaddw_high_u8(vmlal_high_u8(blueBase, p, vdupq_n_u8(2)), halfP));
    return t;
}

// The two bytes of 16 pixels, each lane pairing with the same lane of the
// terms: low bytes and high bytes apart.
struct PixelBytes {
    uint8x16_t low, high;
};

// 16 pixels whose lane j meets pair j, for the standard table. The SP128M
// rule is the tiled rule on the exchanged bytes with its top and low fields
// exchanged.
template <bool kExchanged>
PixelBytes pixels(uint8x16_t y, const PairTerms& t) {
    const uint16x8_t bias = vdupq_n_u16(8192);
    const int16x8_t y0 = vreinterpretq_s16_u16(vsubq_u16(vmull_u8(vget_low_u8(y), vdup_n_u8(149)), bias));
    const int16x8_t y1 = vreinterpretq_s16_u16(vsubq_u16(vmull_high_u8(y, vdupq_n_u8(149)), bias));
    const uint8x16_t red =
        vqshrun_high_n_s16(vqshrun_n_s16(vqaddq_s16(y0, t.red[0]), 7), vqaddq_s16(y1, t.red[1]), 7);
    const uint8x16_t green = vqshrun_high_n_s16(vqshrun_n_s16(vqaddq_s16(y0, t.green[0]), 7),
                                                vqaddq_s16(y1, t.green[1]), 7);
    const uint8x16_t blue = vqshrun_high_n_s16(
        vqshrun_n_s16(vqaddq_s16(vqaddq_s16(y0, t.blue[0]), t.blueRest[0]), 7),
        vqaddq_s16(vqaddq_s16(y1, t.blue[1]), t.blueRest[1]), 7);
    const uint8x16_t top = kExchanged ? blue : red;
    const uint8x16_t low = kExchanged ? red : blue;
    return {vsriq_n_u8(vshlq_n_u8(green, 3), low, 3), vsriq_n_u8(top, green, 5)};
}

// 32 pixels of one row from the terms of their 16 pairs. Even and odd
// pixels are loaded apart, so that lane j of each meets pair j; a four-way
// interleaving store puts their bytes back in order, low byte first. A
// streaming store pair takes them once zipped, since there is no
// non-temporal form of the interleaving store.
template <bool kExchanged, bool kStream>
void store32(uint8_t* dst, const uint8_t* luma, const PairTerms& t) {
    const uint8x16x2_t y = vld2q_u8(luma);
    const PixelBytes even = pixels<kExchanged>(y.val[0], t);
    const PixelBytes odd = pixels<kExchanged>(y.val[1], t);
    if (kStream) {
        const uint8x16_t low0 = vzip1q_u8(even.low, odd.low);
        const uint8x16_t low1 = vzip2q_u8(even.low, odd.low);
        const uint8x16_t high0 = vzip1q_u8(even.high, odd.high);
        const uint8x16_t high1 = vzip2q_u8(even.high, odd.high);
        storeNonTemporal(dst, vzip1q_u8(low0, high0), vzip2q_u8(low0, high0));
        storeNonTemporal(dst + 32, vzip1q_u8(low1, high1), vzip2q_u8(low1, high1));
    } else {
        const uint8x16x4_t bytes = {{even.low, even.high, odd.low, odd.high}};
        vst4q_u8(dst, bytes);
    }
}

// Two frame rows that share their chroma row (kBoth false for a lone row):
// the pair terms are worked out once for both. Whether there is a second
// row and whether the rows are long enough to fetch ahead are fixed for the
// loop, so that it tests neither.
template <bool kExchanged, bool kStream, bool kBoth, bool kPrefetch>
void rowPairWith(const uint8_t* luma0, const uint8_t* luma1, const uint8_t* pairs, uint8_t* dst0,
                 uint8_t* dst1, size_t count, const uint8_t* clipTable) {
    size_t x = 0;
    for (; x + 32 <= count; x += 32) {
        if (kPrefetch) {
            __builtin_prefetch(pairs + x + 8192);
            __builtin_prefetch(luma0 + x + 8192);
            if (kBoth) __builtin_prefetch(luma1 + x + 8192);
        }
        const uint8x16x2_t c = vld2q_u8(pairs + x);
        const uint8x16_t p = kExchanged ? c.val[1] : c.val[0];
        const uint8x16_t q = kExchanged ? c.val[0] : c.val[1];
        const PairTerms t = pairTerms(p, q);
        store32<kExchanged, kStream>(dst0 + 2 * x, luma0 + x, t);
        if (kBoth) store32<kExchanged, kStream>(dst1 + 2 * x, luma1 + x, t);
    }
    scalarRest<kExchanged>(luma0 + x, pairs + x, dst0 + 2 * x, count - x, clipTable);
    if (kBoth) scalarRest<kExchanged>(luma1 + x, pairs + x, dst1 + 2 * x, count - x, clipTable);
}

template <bool kExchanged, bool kStream, bool kPrefetch>
void blockWith(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
               ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t count, size_t rows,
               const uint8_t* clipTable) {
    size_t i = 0;
    for (; i + 1 < rows;
         i += 2, luma += 2 * lumaStride, pairs += pairsStride, dst += 2 * dstStride) {
        rowPairWith<kExchanged, kStream, true, kPrefetch>(luma, luma + lumaStride, pairs, dst,
                                                          dst + dstStride, count, clipTable);
    }
    if (i < rows) {
        rowPairWith<kExchanged, kStream, false, kPrefetch>(luma, nullptr, pairs, dst, nullptr,
                                                           count, clipTable);
    }
}

// Long rows are fetched 8 KiB ahead in all three streams, as the x86 kernels
// do; a tile's short rows are fetched by the tile walk.
template <bool kExchanged, bool kStream = false>
void block(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs, ptrdiff_t pairsStride,
           uint8_t* dst, ptrdiff_t dstStride, size_t count, size_t rows, const uint8_t* clipTable) {
    if (count >= 256) {
        blockWith<kExchanged, kStream, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride,
                                             count, rows, clipTable);
    } else {
        blockWith<kExchanged, kStream, false>(luma, lumaStride, pairs, pairsStride, dst,
                                              dstStride, count, rows, clipTable);
    }
}

// Streaming pays only where each 64-byte step fills whole cache lines, that
// is where every row starts on one.
template <bool kExchanged>
void blockStream(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                 ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t count,
                 size_t rows, const uint8_t* clipTable) {
    if (((reinterpret_cast<uintptr_t>(dst) | static_cast<uintptr_t>(dstStride)) & 63) == 0) {
        block<kExchanged, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows,
                                clipTable);
    } else {
        block<kExchanged>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows,
                          clipTable);
    }
}

// For the lookup each sum splits exactly into 256 times a small integer plus
// a remainder below 2^16 (298 = 256 + 42, 409 = 256 + 153, 517 = 512 + 5,
// -100 = -256 + 156, -208 = -256 + 48):
//   red   = Y + Q - 224     + ((42 Y + 153 Q + 224) >> 8)
//   green = Y - P - Q + 135 + ((42 Y + 156 P + 48 Q + 96) >> 8)
//   blue  = Y + 2 P - 278   + ((42 Y + 5 P + 224) >> 8)
// all in 16-bit lanes: the remainders stay below 62827 and the results within
// -375..534.
//
// What a pair contributes to one component: `add` joins 42 Y before the
// shift, `base` is added after it.
struct Term {
    uint16x8_t add;
    uint16x8_t base;
};

// Any other table is looked up with TBL and TBX, which read 64 table bytes
// held in four registers at 16 byte indices at once. Entries are addressed
// by their offset from the table's first byte (entry -277), 0..811: the low
// byte of an offset picks an entry within its 256-byte page and the high
// byte the page. Each page is looked up for every lane, as four 64-byte
// segments at the low byte less 0, 64, 128 and 192 (a lane outside a
// segment's 64 bytes keeps what it has); the last 44 entries are one
// segment of the table's last 64 bytes, read 20 further in. A last TBL then
// takes each lane's byte from its own page's result. The segments are loaded
// once for the three components of 16 pixels. 812 is no multiple of 64, so
// no byte outside -277..534 is read.
//
// The offsets of the 409 term span 54..758, those of the 100 and 208 terms
// 106..709 (pages 0 to 2, segment 0 of page 0 unused) and those of the 517
// term 0..811 (all four pages).

// A component's terms for the lookup: as for the standard table, with the
// table's 277 entries below 0 added to the base, and the 224 that the 409
// and 517 terms add before the shift left to the luma term, which carries it
// for all three (the 100 and 208 term takes 128 off to keep its 96).
struct LookupTerms {
    Term red, green, blue;
};

LookupTerms lookupTerms(uint8x8_t p, uint8x8_t q) {
    LookupTerms t;
    t.red.add = vmull_u8(q, vdup_n_u8(153));
    t.red.base = vaddw_u8(vdupq_n_u16(277 - 224), q);
    t.green.add = vsubq_u16(vmlal_u8(vmull_u8(p, vdup_n_u8(156)), q, vdup_n_u8(48)),
                            vdupq_n_u16(224 - 96));
    t.green.base = vsubw_u8(vsubw_u8(vdupq_n_u16(135 + 277), p), q);
    t.blue.add = vmull_u8(p, vdup_n_u8(5));
    t.blue.base = vmlal_u8(vdupq_n_u16(static_cast<uint16_t>(277 - 278)), p, vdup_n_u8(2));
    return t;
}

// The entry's offset: 277 plus the sum divided by 256 truncating toward
// zero. The split gives 277 plus floor(sum / 256) and, in the low byte of the
// remainder, sum mod 256; a negative sum (an offset below 277) that is not a
// multiple of 256 truncates one above its floor. The two masks are -1 just
// there, and their product is 1. y42 is 42 Y + 224.
uint16x8_t entryOffset(uint8x8_t y, uint16x8_t y42, const Term& t) {
    const uint16x8_t rest = vaddq_u16(y42, t.add);
    const uint16x8_t floor = vsraq_n_u16(vaddw_u8(t.base, y), rest, 8);
    const uint16x8_t negative = vcltq_s16(vreinterpretq_s16_u16(floor), vdupq_n_s16(277));
    // CMTST spelled out: given vtstq_u16, the compiler rebuilds this mask and
    // the multiply below from five other instructions.
    uint16x8_t inexact;
    asm("cmtst %0.8h, %1.8h, %2.8h" : "=w"(inexact) : "w"(rest), "w"(vdupq_n_u16(0xFF)));
    return vmlaq_u16(floor, negative, inexact);
}

// The offsets of 16 pixels in order, from those of the even and the odd
// ones: their low bytes, and where each lane finds its byte among the page
// results, 16 times its page plus the lane.
struct Offsets {
    uint8x16_t low;
    uint8x16_t select;
};

Offsets offsets(uint16x8_t even, uint16x8_t odd, uint8x16_t lanes) {
    const uint8x16_t e = vreinterpretq_u8_u16(even);
    const uint8x16_t o = vreinterpretq_u8_u16(odd);
    return {vtrn1q_u8(e, o), vsliq_n_u8(lanes, vtrn2q_u8(e, o), 4)};
}

// Where the segments start: segment k of page p at at[4 * p + k] (pages 0 to
// 2), and the table's last 64 bytes at at[12].
struct Segments {
    const uint8_t* at[13];
    explicit Segments(const uint8_t* clipTable) {
        const uint8_t* const first = clipTable - 277;
        for (int s = 0; s < 12; ++s) at[s] = first + 64 * s;
        at[12] = first + 812 - 64;
    }
};

// The three components' entries for 16 lanes. Written out as instructions:
// the lookups keep ten page results and a segment in registers, and the
// compiler, left to place them, spilled and reloaded a third of the step.
// v16-v18: the 409 term's pages, v19-v21 the 100 and 208 term's, v22-v25 the
// 517 term's; v26-v29 the segment. The low bytes are stepped down by 64 in
// place, segment by segment.
struct Entries {
    uint8x16_t red, green, blue;
};

Entries lookUpEntries(Offsets red, Offsets green, Offsets blue, const Segments& s) {
    const uint8x16_t step = vdupq_n_u8(64);
    const uint8x16_t lastSegment = vdupq_n_u8(212);  // from 192 below the low byte to 20 above
    Entries e;
    asm("ld1 {v26.16b-v29.16b}, [%[s0]]\n\t"
        "tbl v16.16b, {v26.16b-v29.16b}, %[r].16b\n\t"
        "tbl v22.16b, {v26.16b-v29.16b}, %[b].16b\n\t"
        "ld1 {v26.16b-v29.16b}, [%[s4]]\n\t"
        "tbl v17.16b, {v26.16b-v29.16b}, %[r].16b\n\t"
        "tbl v20.16b, {v26.16b-v29.16b}, %[g].16b\n\t"
        "tbl v23.16b, {v26.16b-v29.16b}, %[b].16b\n\t"
        "ld1 {v26.16b-v29.16b}, [%[s8]]\n\t"
        "tbl v18.16b, {v26.16b-v29.16b}, %[r].16b\n\t"
        "tbl v21.16b, {v26.16b-v29.16b}, %[g].16b\n\t"
        "tbl v24.16b, {v26.16b-v29.16b}, %[b].16b\n\t"
        // Segment 1 of each page.
        "sub %[r].16b, %[r].16b, %[step].16b\n\t"
        "sub %[g].16b, %[g].16b, %[step].16b\n\t"
        "sub %[b].16b, %[b].16b, %[step].16b\n\t"
        "ld1 {v26.16b-v29.16b}, [%[s1]]\n\t"
        "tbx v16.16b, {v26.16b-v29.16b}, %[r].16b\n\t"
        "tbl v19.16b, {v26.16b-v29.16b}, %[g].16b\n\t"
        "tbx v22.16b, {v26.16b-v29.16b}, %[b].16b\n\t"
        "ld1 {v26.16b-v29.16b}, [%[s5]]\n\t"
        "tbx v17.16b, {v26.16b-v29.16b}, %[r].16b\n\t"
        "tbx v20.16b, {v26.16b-v29.16b}, %[g].16b\n\t"
        "tbx v23.16b, {v26.16b-v29.16b}, %[b].16b\n\t"
        "ld1 {v26.16b-v29.16b}, [%[s9]]\n\t"
        "tbx v18.16b, {v26.16b-v29.16b}, %[r].16b\n\t"
        "tbx v21.16b, {v26.16b-v29.16b}, %[g].16b\n\t"
        "tbx v24.16b, {v26.16b-v29.16b}, %[b].16b\n\t"
        // Segment 2.
        "sub %[r].16b, %[r].16b, %[step].16b\n\t"
        "sub %[g].16b, %[g].16b, %[step].16b\n\t"
        "sub %[b].16b, %[b].16b, %[step].16b\n\t"
        "ld1 {v26.16b-v29.16b}, [%[s2]]\n\t"
        "tbx v16.16b, {v26.16b-v29.16b}, %[r].16b\n\t"
        "tbx v19.16b, {v26.16b-v29.16b}, %[g].16b\n\t"
        "tbx v22.16b, {v26.16b-v29.16b}, %[b].16b\n\t"
        "ld1 {v26.16b-v29.16b}, [%[s6]]\n\t"
        "tbx v17.16b, {v26.16b-v29.16b}, %[r].16b\n\t"
        "tbx v20.16b, {v26.16b-v29.16b}, %[g].16b\n\t"
        "tbx v23.16b, {v26.16b-v29.16b}, %[b].16b\n\t"
        "ld1 {v26.16b-v29.16b}, [%[s10]]\n\t"
        "tbx v18.16b, {v26.16b-v29.16b}, %[r].16b\n\t"
        "tbx v21.16b, {v26.16b-v29.16b}, %[g].16b\n\t"
        "tbx v24.16b, {v26.16b-v29.16b}, %[b].16b\n\t"
        // Segment 3.
        "sub %[r].16b, %[r].16b, %[step].16b\n\t"
        "sub %[g].16b, %[g].16b, %[step].16b\n\t"
        "sub %[b].16b, %[b].16b, %[step].16b\n\t"
        "ld1 {v26.16b-v29.16b}, [%[s3]]\n\t"
        "tbx v16.16b, {v26.16b-v29.16b}, %[r].16b\n\t"
        "tbx v19.16b, {v26.16b-v29.16b}, %[g].16b\n\t"
        "tbx v22.16b, {v26.16b-v29.16b}, %[b].16b\n\t"
        "ld1 {v26.16b-v29.16b}, [%[s7]]\n\t"
        "tbx v17.16b, {v26.16b-v29.16b}, %[r].16b\n\t"
        "tbx v20.16b, {v26.16b-v29.16b}, %[g].16b\n\t"
        "tbx v23.16b, {v26.16b-v29.16b}, %[b].16b\n\t"
        "ld1 {v26.16b-v29.16b}, [%[s11]]\n\t"
        "tbx v18.16b, {v26.16b-v29.16b}, %[r].16b\n\t"
        "tbx v21.16b, {v26.16b-v29.16b}, %[g].16b\n\t"
        "tbx v24.16b, {v26.16b-v29.16b}, %[b].16b\n\t"
        // Page 3, which only the 517 term reaches.
        "add %[b].16b, %[b].16b, %[last].16b\n\t"
        "ld1 {v26.16b-v29.16b}, [%[s12]]\n\t"
        "tbl v25.16b, {v26.16b-v29.16b}, %[b].16b\n\t"
        // Each lane's byte from its own page.
        "tbl %[outR].16b, {v16.16b-v18.16b}, %[selR].16b\n\t"
        "tbl %[outG].16b, {v19.16b-v21.16b}, %[selG].16b\n\t"
        "tbl %[outB].16b, {v22.16b-v25.16b}, %[selB].16b"
        : [outR] "=&w"(e.red), [outG] "=&w"(e.green), [outB] "=&w"(e.blue),
          [r] "+w"(red.low), [g] "+w"(green.low), [b] "+w"(blue.low)
        : [selR] "w"(red.select), [selG] "w"(green.select), [selB] "w"(blue.select),
          [step] "w"(step), [last] "w"(lastSegment), [s0] "r"(s.at[0]), [s1] "r"(s.at[1]),
          [s2] "r"(s.at[2]), [s3] "r"(s.at[3]), [s4] "r"(s.at[4]), [s5] "r"(s.at[5]),
          [s6] "r"(s.at[6]), [s7] "r"(s.at[7]), [s8] "r"(s.at[8]), [s9] "r"(s.at[9]),
          [s10] "r"(s.at[10]), [s11] "r"(s.at[11]), [s12] "r"(s.at[12])
        : "v16", "v17", "v18", "v19", "v20", "v21", "v22", "v23", "v24", "v25", "v26", "v27",
          "v28", "v29", "memory");
    return e;
}

// 16 pixels of one row: the offsets of their three components, their
// entries, then the pixels packed into bytes and stored low byte first.
template <bool kExchanged>
void lookUp16(uint8_t* dst, const uint8_t* luma, const LookupTerms& t, const Segments& segments,
              uint8x16_t lanes) {
    const uint8x8x2_t y = vld2_u8(luma);
    const uint16x8_t y42[2] = {vmlal_u8(vdupq_n_u16(224), y.val[0], vdup_n_u8(42)),
                               vmlal_u8(vdupq_n_u16(224), y.val[1], vdup_n_u8(42))};
    const auto offsetsOf = [&](const Term& term) {
        return offsets(entryOffset(y.val[0], y42[0], term), entryOffset(y.val[1], y42[1], term),
                       lanes);
    };
    const Entries e = lookUpEntries(offsetsOf(t.red), offsetsOf(t.green), offsetsOf(t.blue),
                                    segments);
    const uint8x16_t top = kExchanged ? e.blue : e.red;
    const uint8x16_t low = kExchanged ? e.red : e.blue;
    uint8x16x2_t bytes;
    bytes.val[0] = vsriq_n_u8(vshlq_n_u8(e.green, 3), low, 3);
    bytes.val[1] = vsriq_n_u8(top, e.green, 5);
    vst2q_u8(dst, bytes);
}

// Two frame rows that share their chroma row (kBoth false for a lone row),
// 16 pixels at a time: the pair terms are worked out once for both. As for
// the standard table, the loop tests neither the second row nor the fetching.
template <bool kExchanged, bool kBoth, bool kPrefetch>
void lookUpRowPair(const uint8_t* luma0, const uint8_t* luma1, const uint8_t* pairs,
                   uint8_t* dst0, uint8_t* dst1, size_t count, const uint8_t* clipTable,
                   const Segments& segments, uint8x16_t lanes) {
    size_t x = 0;
    for (; x + 16 <= count; x += 16) {
        // One request a cache line of each stream, every fourth step.
        if (kPrefetch && x % 64 == 0) {
            __builtin_prefetch(pairs + x + 8192);
            __builtin_prefetch(luma0 + x + 8192);
            if (kBoth) __builtin_prefetch(luma1 + x + 8192);
        }
        const uint8x8x2_t c = vld2_u8(pairs + x);
        const LookupTerms t = kExchanged ? lookupTerms(c.val[1], c.val[0])
                                         : lookupTerms(c.val[0], c.val[1]);
        lookUp16<kExchanged>(dst0 + 2 * x, luma0 + x, t, segments, lanes);
        if (kBoth) lookUp16<kExchanged>(dst1 + 2 * x, luma1 + x, t, segments, lanes);
    }
    scalarRest<kExchanged>(luma0 + x, pairs + x, dst0 + 2 * x, count - x, clipTable);
    if (kBoth) scalarRest<kExchanged>(luma1 + x, pairs + x, dst1 + 2 * x, count - x, clipTable);
}

template <bool kExchanged, bool kPrefetch>
void lookUpBlockWith(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                     ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t count,
                     size_t rows, const uint8_t* clipTable) {
    static const uint8_t kLanes[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const uint8x16_t lanes = vld1q_u8(kLanes);
    const Segments segments(clipTable);
    size_t i = 0;
    for (; i + 1 < rows;
         i += 2, luma += 2 * lumaStride, pairs += pairsStride, dst += 2 * dstStride) {
        lookUpRowPair<kExchanged, true, kPrefetch>(luma, luma + lumaStride, pairs, dst,
                                                   dst + dstStride, count, clipTable, segments,
                                                   lanes);
    }
    if (i < rows) {
        lookUpRowPair<kExchanged, false, kPrefetch>(luma, nullptr, pairs, dst, nullptr, count,
                                                    clipTable, segments, lanes);
    }
}

template <bool kExchanged>
void lookUpBlock(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                 ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t count,
                 size_t rows, const uint8_t* clipTable) {
    if (count >= 256) {
        lookUpBlockWith<kExchanged, true>(luma, lumaStride, pairs, pairsStride, dst, dstStride,
                                          count, rows, clipTable);
    } else {
        lookUpBlockWith<kExchanged, false>(luma, lumaStride, pairs, pairsStride, dst, dstStride,
                                           count, rows, clipTable);
    }
}

}  // namespace

QUILLON_RGB565_BLOCK(cbCrToRgb565Block_neon) {
    lookUpBlock<false>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows,
                       clipTable);
}

QUILLON_RGB565_BLOCK(crCbToBgr565Block_neon) {
    lookUpBlock<true>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows,
                      clipTable);
}

QUILLON_RGB565_BLOCK(cbCrToRgb565BlockClamp_neon) {
    block<false>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows, clipTable);
}

QUILLON_RGB565_BLOCK(crCbToBgr565BlockClamp_neon) {
    block<true>(luma, lumaStride, pairs, pairsStride, dst, dstStride, count, rows, clipTable);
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
