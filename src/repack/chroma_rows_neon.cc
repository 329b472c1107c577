/*
 * Splits, merges and swaps rows of byte pairs with NEON, 32 pairs per main step. The ordinary
 * kernels finish the remainder in smaller vector steps and hand the last few pairs to the scalar
 * kernels. The Stream variants run the same main step with non-temporal stores, then pass what is
 * left to their ordinary counterparts. Loads and stores work at any byte address, and no step
 * reads or writes past the row.
 */
#if defined(__aarch64__)

#include <arm_neon.h>

#include "repack/chroma_rows.h"
#include "repack/nontemporal_neon.h"

namespace quillon {

// The count must not be negative, since the main loop stops only when src equals end. With 61
// pairs, the main loop takes 32, the next loop 16, the 8-pair step 8 and the scalar kernel 5.
void splitPairsRow_neon(const uint8_t* src, uint8_t* first, uint8_t* second, int pairs) {
    int i = 0;
    // Widening before doubling keeps the byte offset from overflowing int on very long rows.
    for (const uint8_t* end = src + 2 * static_cast<ptrdiff_t>(pairs & ~31); src != end;
         src += 64, first += 32, second += 32) {
        // val[0] of each half holds 16 first bytes, val[1] 16 second bytes.
        const uint8x16x2_t lo = vld2q_u8(src);
        const uint8x16x2_t hi = vld2q_u8(src + 32);
        const uint8x16x2_t firsts = {{lo.val[0], hi.val[0]}};
        const uint8x16x2_t seconds = {{lo.val[1], hi.val[1]}};
        vst1q_u8_x2(first, firsts);
        vst1q_u8_x2(second, seconds);
    }
    // The pointers have already moved past the whole blocks, so from here i counts from their new
    // positions and only the remainder matters.
    pairs &= 31;
    for (; i + 16 <= pairs; i += 16) {
        const uint8x16x2_t v = vld2q_u8(src + 2 * i);
        vst1q_u8(first + i, v.val[0]);
        vst1q_u8(second + i, v.val[1]);
    }
    if (i + 8 <= pairs) {
        const uint8x8x2_t v = vld2_u8(src + 2 * i);
        vst1_u8(first + i, v.val[0]);
        vst1_u8(second + i, v.val[1]);
        i += 8;
    }
    splitPairsRow_scalar(src + 2 * i, first + i, second + i, pairs - i);
}

void mergePairsRow_neon(const uint8_t* first, const uint8_t* second, uint8_t* dst, int pairs) {
    int i = 0;
    // The planes hold one byte per pair, so this end needs no doubling, unlike one measured on
    // interleaved data.
    for (const uint8_t* end = first + (pairs & ~31); first != end;
         first += 32, second += 32, dst += 64) {
        // Lane j of a first and a second register becomes pair j of the 32
        // bytes that one interleaving store writes.
        const uint8x16x2_t a = vld1q_u8_x2(first);
        const uint8x16x2_t b = vld1q_u8_x2(second);
        const uint8x16x2_t lo = {{a.val[0], b.val[0]}};
        const uint8x16x2_t hi = {{a.val[1], b.val[1]}};
        vst2q_u8(dst, lo);
        vst2q_u8(dst + 32, hi);
    }
    pairs &= 31;
    for (; i + 16 <= pairs; i += 16) {
        const uint8x16x2_t v = {{vld1q_u8(first + i), vld1q_u8(second + i)}};
        vst2q_u8(dst + 2 * i, v);
    }
    if (i + 8 <= pairs) {
        const uint8x8x2_t v = {{vld1_u8(first + i), vld1_u8(second + i)}};
        vst2_u8(dst + 2 * i, v);
        i += 8;
    }
    mergePairsRow_scalar(first + i, second + i, dst + 2 * i, pairs - i);
}

void splitPairsRowStream_neon(const uint8_t* src, uint8_t* first, uint8_t* second, int pairs) {
    for (const uint8_t* end = src + 2 * static_cast<ptrdiff_t>(pairs & ~31); src != end;
         src += 64, first += 32, second += 32) {
        // val[0] of each half holds 16 first bytes, val[1] 16 second bytes.
        const uint8x16x2_t lo = vld2q_u8(src);
        const uint8x16x2_t hi = vld2q_u8(src + 32);
        storeNonTemporal(first, lo.val[0], hi.val[0]);
        storeNonTemporal(second, lo.val[1], hi.val[1]);
    }
    // Fewer than 32 pairs remain, so the callee skips its main loop and uses only its smaller
    // steps.
    splitPairsRow_neon(src, first, second, pairs & 31);
}

void mergePairsRowStream_neon(const uint8_t* first, const uint8_t* second, uint8_t* dst,
                              int pairs) {
    for (const uint8_t* end = first + (pairs & ~31); first != end;
         first += 32, second += 32, dst += 64) {
        // The interleaving store has no non-temporal form, so the zips pair
        // lane j of a first and a second register in registers first.
        const uint8x16x2_t a = vld1q_u8_x2(first);
        const uint8x16x2_t b = vld1q_u8_x2(second);
        // vzip1q interleaves lanes 0 to 7 and vzip2q lanes 8 to 15, so the 32 bytes run a0 b0
        // through a15 b15, as vst2q would write them.
        storeNonTemporal(dst, vzip1q_u8(a.val[0], b.val[0]), vzip2q_u8(a.val[0], b.val[0]));
        storeNonTemporal(dst + 32, vzip1q_u8(a.val[1], b.val[1]), vzip2q_u8(a.val[1], b.val[1]));
    }
    mergePairsRow_neon(first, second, dst, pairs & 31);
}

void swapPairsRow_neon(const uint8_t* src, uint8_t* dst, int pairs) {
    int i = 0;
    for (const uint8_t* end = src + 2 * static_cast<ptrdiff_t>(pairs & ~31); src != end;
         src += 64, dst += 64) {
        uint8x16x4_t v = vld1q_u8_x4(src);
        // Reversing the bytes within each 16-bit lane swaps every pair: 1 2 3 4 becomes 2 1 4 3.
        for (int j = 0; j < 4; ++j) v.val[j] = vrev16q_u8(v.val[j]);
        vst1q_u8_x4(dst, v);
    }
    pairs &= 31;
    // Eight pairs fill one register here, so a remainder of 31 takes three steps, then one of 4
    // pairs, and leaves 3 to the scalar kernel.
    for (; i + 8 <= pairs; i += 8) vst1q_u8(dst + 2 * i, vrev16q_u8(vld1q_u8(src + 2 * i)));
    if (i + 4 <= pairs) {
        vst1_u8(dst + 2 * i, vrev16_u8(vld1_u8(src + 2 * i)));
        i += 4;
    }
    swapPairsRow_scalar(src + 2 * i, dst + 2 * i, pairs - i);
}

void swapPairsRowStream_neon(const uint8_t* src, uint8_t* dst, int pairs) {
    for (const uint8_t* end = src + 2 * static_cast<ptrdiff_t>(pairs & ~31); src != end;
         src += 64, dst += 64) {
        const uint8x16x4_t v = vld1q_u8_x4(src);
        storeNonTemporal(dst, vrev16q_u8(v.val[0]), vrev16q_u8(v.val[1]));
        storeNonTemporal(dst + 32, vrev16q_u8(v.val[2]), vrev16q_u8(v.val[3]));
    }
    swapPairsRow_neon(src, dst, pairs & 31);
}

}  // namespace quillon

#endif  // __aarch64__
