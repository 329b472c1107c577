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

// Any other table is looked up, 16 pixels of each of two rows that share a
// chroma row at a time.
//
// A component's entry lies at offset o = 277 + sum / 256, truncated toward
// zero, from the table's first byte (entry -277). With n = 1 for a negative
// sum and 0 otherwise, o = floor(U / 256) for U = sum + 70912 + 255 n, which
// spans 0..207871, more than 16 bits. 298 Y is even, so
// floor(U / 4) = floor((149 Y + b) / 2) with b = floor((chroma part + 255 n) / 2)
// + 35456, and UHADD forms exactly that from two 16-bit lanes; o is that
// halving sum h shifted down by 6. b is worked out per pair for n = 0 and
// for n = 1, and BSL takes one per pixel, with n = (149 Y < t) for a
// per-pair threshold t: the sum is negative just where
// 149 Y + b(n = 0) < 35456. With P and Q the
// pair's bytes ([+ ...] for n = 1, thresholds at least 0):
//   red    b = floor((256 Q + 153 Q + 13792 [+ 255]) / 2)  t = 35456 - b
//   green  b = 52784 - 50 P - 104 Q [+ 127]                t = 35456 - b
// Blue's b would take more than 16 bits, so its 512 P joins after the shift,
// as 2 P, with a bias of 128 keeping b above 0:
//   blue   b = floor((5 P + 224 [+ 255]) / 2)  o = (h >> 6) + 2 P - 1
//          t = 35584 - 256 P - b
// A throwaway program checked all of it against the division for every Y,
// P and Q. The pair's parts serve both rows, and an offset of 8 pixels takes
// four instructions (compare, select, halving add, shift), where a sum split
// at bit 8 and corrected for negative sums afterwards took six.
//
// The lookup reads 64 table bytes held in four registers at 16 byte indices
// at once (TBL, and TBX, which keeps lanes whose index is out of range). The
// low byte of an offset picks an entry within its 256-byte page and the high
// byte the page. Each page is looked up for every lane, as four 64-byte
// segments at the low byte less 0, 64, 128 and 192; the last 44 entries are
// one segment of the table's last 64 bytes, read 20 further in. A last TBL
// takes each lane's byte from its own page's result, at 16 times the page
// plus the lane. Each segment is loaded once for the three components. 812
// is no multiple of 64, so no byte outside -277..534 is read. The offsets of
// red span 54..758, those of green 106..709 (pages 0 to 2, segment 0 of page
// 0 unused) and those of blue 0..811.
//
// The whole block is one statement of assembly: around one for the lookups
// alone, the compiler spilled and rebuilt constants for about 1.2 of the 9
// instructions a pixel. Each step starts with four loads that fill 16
// registers: constants used once go straight to the register their
// instruction overwrites (the accumulators of the multiplies among them),
// and the selectors start as lanes 0..15, which saves copying them.
// Registers, by the phase of a step that uses them:
//   v12 0xFF bytes, v13 64s, v14 153s, v15 212s, v26 50s, v27 104s: loaded
//       once, never written.
//   Pair terms: P and Q in v0, v1, 5s in v8; results v16-v25 (red b0, b1,
//       t, green b0, b1, t, blue b0, b1, t, 2 P - 1), over the constants
//       loaded into v18-v25.
//   Offsets: 149s in v6, then 149 Y of each row's even and odd pixels in
//       v28-v31; each row's low bytes (red, green, blue) in v0-v2 and v6-v8,
//       its page selectors, lanes to start with, in v3-v5 and v9-v11.
//   Lookup: segment v28-v31, pages v16-v18 (red), v19-v21 (green) and
//       v22-v25 (blue).

// What the registers are loaded with, in their order: once, then each step.
struct alignas(16) Lanes16 {
    uint16_t v[8];
};
constexpr Lanes16 halves(uint16_t x) { return {{x, x, x, x, x, x, x, x}}; }
constexpr Lanes16 bytes(uint8_t x) { return halves(static_cast<uint16_t>(x * 0x101)); }
constexpr Lanes16 kLanes = {{0x0100, 0x0302, 0x0504, 0x0706, 0x0908, 0x0B0A, 0x0D0C, 0x0F0E}};
constexpr Lanes16 kLookupConstants[] = {
    bytes(0xFF), bytes(64), bytes(153), bytes(212),             // v12-v15
    bytes(50), bytes(104),                                      // v26, v27
    kLanes, kLanes, kLanes, bytes(149),                         // v3-v6
    bytes(5), kLanes, kLanes, kLanes,                           // v8-v11
    halves(35456), halves(52784), halves(127), halves(35456),   // v18-v21
    halves(224), halves(479), halves(35584), halves(13792),     // v22-v25
};

// A row's offsets for one component: b0, b1 and t its pair terms, aE and aO
// 149 Y of its even and odd pixels, T1 and T2 free. The sums, then from the
// offsets in T1 and T2 (even and odd pixels) the low bytes L and the page
// selectors S (which hold the lanes).
#define QUILLON_OFFSET_SUMS(b0, b1, t, aE, aO, T1, T2)                       \
    "cmhi " T1 ".8h, " t ".8h, " aE ".8h\n\t"                               \
    "cmhi " T2 ".8h, " t ".8h, " aO ".8h\n\t"                               \
    "bsl " T1 ".16b, " b1 ".16b, " b0 ".16b\n\t"                            \
    "bsl " T2 ".16b, " b1 ".16b, " b0 ".16b\n\t"                            \
    "uhadd " T1 ".8h, " aE ".8h, " T1 ".8h\n\t"                             \
    "uhadd " T2 ".8h, " aO ".8h, " T2 ".8h\n\t"

#define QUILLON_OFFSET_BYTES(T1, T2, L, S)                                  \
    "trn1 " L ".16b, " T1 ".16b, " T2 ".16b\n\t"                            \
    "trn2 " T1 ".16b, " T1 ".16b, " T2 ".16b\n\t"                           \
    "sli " S ".16b, " T1 ".16b, #4\n\t"

#define QUILLON_OFFSETS(b0, b1, t, aE, aO, T1, T2, L, S)                     \
    QUILLON_OFFSET_SUMS(b0, b1, t, aE, aO, T1, T2)                          \
    "ushr " T1 ".8h, " T1 ".8h, #6\n\t"                                     \
    "ushr " T2 ".8h, " T2 ".8h, #6\n\t"                                     \
    QUILLON_OFFSET_BYTES(T1, T2, L, S)

// Blue adds 2 P - 1 (v25) after the shift; its last use, row 1's odd
// pixels, accumulates onto it in place.
#define QUILLON_BLUE_OFFSETS(aE, aO, L, S)                                   \
    QUILLON_OFFSET_SUMS("v22", "v23", "v24", aE, aO, "v19", "v20")          \
    "ushr v19.8h, v19.8h, #6\n\t"                                          \
    "ushr v20.8h, v20.8h, #6\n\t"                                          \
    "add v19.8h, v19.8h, v25.8h\n\t"                                       \
    "add v20.8h, v20.8h, v25.8h\n\t"                                       \
    QUILLON_OFFSET_BYTES("v19", "v20", L, S)

#define QUILLON_LAST_BLUE_OFFSETS(aE, aO, L, S)                              \
    QUILLON_OFFSET_SUMS("v22", "v23", "v24", aE, aO, "v19", "v20")          \
    "ushr v19.8h, v19.8h, #6\n\t"                                          \
    "add v19.8h, v19.8h, v25.8h\n\t"                                       \
    "usra v25.8h, v20.8h, #6\n\t"                                          \
    QUILLON_OFFSET_BYTES("v19", "v25", L, S)

#define QUILLON_SEGMENT(step, to)                                           \
    "ld1 {v28.16b-v31.16b}, [%[segment]], %[" step "]\n\t"                 \
    to

#define QUILLON_TBL(op, page, index) \
    op " " page ".16b, {v28.16b-v31.16b}, " index ".16b\n\t"

#define QUILLON_STEP_DOWN(LR, LG, LB)                                       \
    "sub " LR ".16b, " LR ".16b, v13.16b\n\t"                               \
    "sub " LG ".16b, " LG ".16b, v13.16b\n\t"                               \
    "sub " LB ".16b, " LB ".16b, v13.16b\n\t"

// Segments 1 to 3 of each page, all three components.
#define QUILLON_LEVEL(LR, LG, LB, lastStep)                                 \
    QUILLON_STEP_DOWN(LR, LG, LB)                                           \
    QUILLON_SEGMENT("up", QUILLON_TBL("tbx", "v16", LR) QUILLON_TBL("tbx", "v19", LG)  \
                              QUILLON_TBL("tbx", "v22", LB))                \
    QUILLON_SEGMENT("up", QUILLON_TBL("tbx", "v17", LR) QUILLON_TBL("tbx", "v20", LG)  \
                              QUILLON_TBL("tbx", "v23", LB))                \
    QUILLON_SEGMENT(lastStep, QUILLON_TBL("tbx", "v18", LR) QUILLON_TBL("tbx", "v21", LG) \
                                  QUILLON_TBL("tbx", "v24", LB))

// One row's entries, packed and stored: L and S its low bytes and selectors,
// RED and BLUE where their entries go, LOW the field in bits 4..0, OUT0 and
// OUT1 (the red and green low-byte registers) the stored pair.
#define QUILLON_LOOK_UP(LR, LG, LB, SR, SG, SB, RED, BLUE, LOW, OUT0, OUT1, dst) \
    QUILLON_SEGMENT("up", QUILLON_TBL("tbl", "v16", LR) QUILLON_TBL("tbl", "v22", LB))    \
    QUILLON_SEGMENT("up", QUILLON_TBL("tbl", "v17", LR) QUILLON_TBL("tbl", "v20", LG)     \
                              QUILLON_TBL("tbl", "v23", LB))                \
    QUILLON_SEGMENT("back", QUILLON_TBL("tbl", "v18", LR) QUILLON_TBL("tbl", "v21", LG)   \
                                QUILLON_TBL("tbl", "v24", LB))              \
    QUILLON_STEP_DOWN(LR, LG, LB)                                           \
    QUILLON_SEGMENT("up", QUILLON_TBL("tbx", "v16", LR) QUILLON_TBL("tbl", "v19", LG)     \
                              QUILLON_TBL("tbx", "v22", LB))                \
    QUILLON_SEGMENT("up", QUILLON_TBL("tbx", "v17", LR) QUILLON_TBL("tbx", "v20", LG)     \
                              QUILLON_TBL("tbx", "v23", LB))                \
    QUILLON_SEGMENT("back", QUILLON_TBL("tbx", "v18", LR) QUILLON_TBL("tbx", "v21", LG)   \
                                QUILLON_TBL("tbx", "v24", LB))              \
    QUILLON_LEVEL(LR, LG, LB, "back")                                       \
    QUILLON_LEVEL(LR, LG, LB, "toLast")                                     \
    "add " LB ".16b, " LB ".16b, v15.16b\n\t"                               \
    QUILLON_SEGMENT("toFirst", QUILLON_TBL("tbl", "v25", LB))               \
    "tbl " RED ".16b, {v16.16b-v18.16b}, " SR ".16b\n\t"                    \
    "tbl " SG ".16b, {v19.16b-v21.16b}, " SG ".16b\n\t"                     \
    "tbl " BLUE ".16b, {v22.16b-v25.16b}, " SB ".16b\n\t"                   \
    "shl " OUT0 ".16b, " SG ".16b, #3\n\t"                                  \
    "sri " OUT0 ".16b, " LOW ".16b, #3\n\t"                                 \
    "sri " OUT1 ".16b, " SG ".16b, #5\n\t"                                  \
    "st2 {" OUT0 ".16b, " OUT1 ".16b}, [%[" dst "]], #32\n\t"

#define QUILLON_PAIR_TERMS(P, Q)                                            \
    "ld2 {v0.8b, v1.8b}, [%[pairs]], #16\n\t"                               \
    "ld1 {v3.16b-v6.16b}, [%[k]], #64\n\t"                                  \
    "ld1 {v8.16b-v11.16b}, [%[k]], #64\n\t"                                 \
    "ld1 {v18.16b-v21.16b}, [%[k]], #64\n\t"                                \
    "ld1 {v22.16b-v25.16b}, [%[k]], %[kBack]\n\t"                           \
    "umlal v25.8h, " Q ".8b, v14.8b\n\t"                                    \
    "shll v2.8h, " Q ".8b, #8\n\t"                                          \
    "zip1 v7.16b, v12.16b, " Q ".16b\n\t"                                   \
    "uhadd v16.8h, v2.8h, v25.8h\n\t"                                       \
    "uhadd v17.8h, v7.8h, v25.8h\n\t"                                       \
    "uqsub v18.8h, v18.8h, v16.8h\n\t"                                      \
    "umlsl v19.8h, " P ".8b, v26.8b\n\t"                                    \
    "umlsl v19.8h, " Q ".8b, v27.8b\n\t"                                    \
    "add v20.8h, v19.8h, v20.8h\n\t"                                        \
    "uqsub v21.8h, v21.8h, v19.8h\n\t"                                      \
    "umull v2.8h, " P ".8b, v8.8b\n\t"                                      \
    "uhadd v22.8h, v2.8h, v22.8h\n\t"                                       \
    "uhadd v23.8h, v2.8h, v23.8h\n\t"                                       \
    "shll v7.8h, " P ".8b, #8\n\t"                                          \
    "uqsub v24.8h, v24.8h, v7.8h\n\t"                                       \
    "uqsub v24.8h, v24.8h, v22.8h\n\t"                                      \
    "ushll v25.8h, " P ".8b, #1\n\t"                                        \
    "add v25.8h, v25.8h, v12.8h\n\t"

#define QUILLON_FETCH_AHEAD                                                 \
    "prfm pldl1keep, [%[pairs], #8192]\n\t"                                 \
    "prfm pldl1keep, [%[luma0], #8192]\n\t"                                 \
    "prfm pldl1keep, [%[luma1], #8192]\n\t"

// 16 pixels of each of the two rows. P and Q: the registers of the pair's
// bytes; RED0 to LOW1: as for QUILLON_LOOK_UP, rows 0 and 1.
#define QUILLON_STEP(P, Q, RED0, BLUE0, LOW0, RED1, BLUE1, LOW1)                                  \
    QUILLON_PAIR_TERMS(P, Q)                                                                      \
    "ld2 {v28.8b, v29.8b}, [%[luma0]], #16\n\t"                                                   \
    "ld2 {v30.8b, v31.8b}, [%[luma1]], #16\n\t"                                                   \
    "umull v28.8h, v28.8b, v6.8b\n\t"                                                             \
    "umull v29.8h, v29.8b, v6.8b\n\t"                                                             \
    "umull v30.8h, v30.8b, v6.8b\n\t"                                                             \
    "umull v31.8h, v31.8b, v6.8b\n\t"                                                             \
    QUILLON_OFFSETS("v16", "v17", "v18", "v28", "v29", "v7", "v8", "v0", "v3")                    \
    QUILLON_OFFSETS("v16", "v17", "v18", "v30", "v31", "v7", "v8", "v6", "v9")                    \
    QUILLON_OFFSETS("v19", "v20", "v21", "v28", "v29", "v16", "v17", "v1", "v4")                  \
    QUILLON_OFFSETS("v19", "v20", "v21", "v30", "v31", "v16", "v17", "v7", "v10")                 \
    QUILLON_BLUE_OFFSETS("v28", "v29", "v2", "v5")                                                \
    QUILLON_LAST_BLUE_OFFSETS("v30", "v31", "v8", "v11")                                          \
    QUILLON_LOOK_UP("v0", "v1", "v2", "v3", "v4", "v5", RED0, BLUE0, LOW0, "v0", "v1",            \
                    "dst0")                                                                       \
    QUILLON_LOOK_UP("v6", "v7", "v8", "v9", "v10", "v11", RED1, BLUE1, LOW1, "v6", "v7",          \
                    "dst1")

// Two steps a turn of the loop, after a lone first one where their number is
// odd: the loop's test and the lines fetched ahead (a line of each stream
// every other turn) come once for both.
#define QUILLON_LOOKUP_ROWS(FETCH, P, Q, RED0, BLUE0, LOW0, RED1, BLUE1, LOW1)                    \
    asm volatile(                                                                                 \
        "ld1 {v12.16b-v15.16b}, [%[k]], #64\n\t"                                                 \
        "ld1 {v26.16b, v27.16b}, [%[k]], #32\n\t"                                                \
        "1:\n\t"                                                                                  \
        "add %[luma1], %[luma0], %[lumaStride]\n\t"                                               \
        "add %[dst1], %[dst0], %[dstStride]\n\t"                                                  \
        "lsr %[left], %[steps], #1\n\t"                                                           \
        "tbz %[steps], #0, 3f\n\t"                                                                \
        FETCH                                                                                     \
        QUILLON_STEP(P, Q, RED0, BLUE0, LOW0, RED1, BLUE1, LOW1)                                  \
        "3:\n\t"                                                                                  \
        "cbz %[left], 5f\n\t"                                                                     \
        "4:\n\t"                                                                                  \
        FETCH                                                                                     \
        QUILLON_STEP(P, Q, RED0, BLUE0, LOW0, RED1, BLUE1, LOW1)                                  \
        QUILLON_STEP(P, Q, RED0, BLUE0, LOW0, RED1, BLUE1, LOW1)                                  \
        "subs %[left], %[left], #1\n\t"                                                           \
        "b.ne 4b\n\t"                                                                             \
        "5:\n\t"                                                                                  \
        "add %[luma0], %[luma0], %[lumaNext]\n\t"                                                 \
        "add %[pairs], %[pairs], %[pairsNext]\n\t"                                                \
        "add %[dst0], %[dst0], %[dstNext]\n\t"                                                    \
        "subs %[rowPairs], %[rowPairs], #1\n\t"                                                   \
        "b.ne 1b"                                                                                 \
        : [luma0] "+r"(luma), [pairs] "+r"(pairs), [dst0] "+r"(dst), [rowPairs] "+r"(rowPairs),  \
          [k] "+r"(constants), [segment] "+r"(segment), [luma1] "=&r"(luma1),                    \
          [dst1] "=&r"(dst1), [left] "=&r"(left)                                                  \
        : [lumaStride] "r"(lumaStride), [dstStride] "r"(dstStride), [steps] "r"(steps),          \
          [lumaNext] "r"(lumaNext), [pairsNext] "r"(pairsNext), [dstNext] "r"(dstNext),          \
          [up] "r"(ptrdiff_t{256}), [back] "r"(ptrdiff_t{-448}), [toLast] "r"(ptrdiff_t{44}),    \
          [toFirst] "r"(ptrdiff_t{-748}), [kBack] "r"(ptrdiff_t{-192})                            \
        : "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9", "v10", "v11", "v12", "v13", \
          "v14", "v15", "v16", "v17", "v18", "v19", "v20", "v21", "v22", "v23", "v24", "v25",     \
          "v26", "v27", "v28", "v29", "v30", "v31", "cc", "memory")

// rowPairs pairs of rows, `steps` times 16 pixels of each. Segments are
// loaded in the order the lookup takes them (segment k of pages 0, 1 and 2,
// for k = 0 to 3, then the last), each address stepping to the next.
template <bool kExchanged, bool kPrefetch>
void lookUpRowPairs(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                    ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t steps,
                    size_t rowPairs, const uint8_t* clipTable) {
    const Lanes16* constants = kLookupConstants;
    const uint8_t* segment = clipTable - 277;
    const ptrdiff_t run = static_cast<ptrdiff_t>(steps) * 16;
    const ptrdiff_t lumaNext = 2 * lumaStride - run;
    const ptrdiff_t pairsNext = pairsStride - run;
    const ptrdiff_t dstNext = 2 * dstStride - 2 * run;
    const uint8_t* luma1;
    uint8_t* dst1;
    size_t left;
    if (kExchanged) {
        if (kPrefetch) {
            QUILLON_LOOKUP_ROWS(QUILLON_FETCH_AHEAD, "v1", "v0", "v3", "v1", "v3", "v9", "v7",
                                "v9");
        } else {
            QUILLON_LOOKUP_ROWS("", "v1", "v0", "v3", "v1", "v3", "v9", "v7", "v9");
        }
    } else {
        if (kPrefetch) {
            QUILLON_LOOKUP_ROWS(QUILLON_FETCH_AHEAD, "v0", "v1", "v1", "v5", "v5", "v7", "v11",
                                "v11");
        } else {
            QUILLON_LOOKUP_ROWS("", "v0", "v1", "v1", "v5", "v5", "v7", "v11", "v11");
        }
    }
}

#undef QUILLON_LOOKUP_ROWS
#undef QUILLON_STEP
#undef QUILLON_FETCH_AHEAD
#undef QUILLON_PAIR_TERMS
#undef QUILLON_LOOK_UP
#undef QUILLON_LEVEL
#undef QUILLON_STEP_DOWN
#undef QUILLON_TBL
#undef QUILLON_SEGMENT
#undef QUILLON_LAST_BLUE_OFFSETS
#undef QUILLON_BLUE_OFFSETS
#undef QUILLON_OFFSETS
#undef QUILLON_OFFSET_BYTES
#undef QUILLON_OFFSET_SUMS

// Whole steps of 16 pixels go through the assembly, a lone last row as a
// pair of itself (written twice, the same bytes); the pixels left over in
// each row through the scalar kernel.
template <bool kExchanged, bool kPrefetch>
void lookUpBlockWith(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                     ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t count,
                     size_t rows, const uint8_t* clipTable) {
    const size_t steps = count / 16;
    if (steps != 0) {
        if (rows >= 2) {
            lookUpRowPairs<kExchanged, kPrefetch>(luma, lumaStride, pairs, pairsStride, dst,
                                                  dstStride, steps, rows / 2, clipTable);
        }
        if (rows % 2 != 0) {
            const ptrdiff_t last = static_cast<ptrdiff_t>(rows - 1);
            lookUpRowPairs<kExchanged, kPrefetch>(luma + last * lumaStride, 0,
                                                  pairs + last / 2 * pairsStride, 0,
                                                  dst + last * dstStride, 0, steps, 1, clipTable);
        }
    }
    const size_t done = 16 * steps;
    if (done == count) return;
    for (size_t i = 0; i < rows; ++i) {
        const ptrdiff_t row = static_cast<ptrdiff_t>(i);
        scalarRest<kExchanged>(luma + row * lumaStride + done,
                               pairs + row / 2 * pairsStride + done,
                               dst + row * dstStride + 2 * done, count - done, clipTable);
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
