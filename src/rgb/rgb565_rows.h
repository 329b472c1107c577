// RGB565 row kernels: one row of luma bytes and the row of two-byte chroma
// pairs that serves it, to 16-bit pixels through the caller's clamp table.
//
// Pixel x takes the pair at bytes (x & ~1) and (x | 1) of the chroma row, so
// a row of n pixels reads n luma bytes and n rounded up to even chroma bytes,
// and writes 2n bytes: each pixel's 16-bit value, low byte first.
//
// The arithmetic is BT.601 limited range in 8-bit fixed point on signed 32-bit
// values: the luma term 298 * Y - 4768, chroma terms around 128, each sum
// divided by 256 truncating toward zero and used as an index into the table.
// Over all inputs the indices stay within -277..534, which is all the table
// has to cover; its entries are used as found, never assumed to be a clamp.
#ifndef QUILLON_RGB_RGB565_ROWS_H
#define QUILLON_RGB_RGB565_ROWS_H

#include <stddef.h>
#include <stdint.h>

namespace quillon {

// cbCrToRgb565: first byte of a pair is Cb, second Cr; red goes to bits
// 15..11 and blue to bits 4..0. The rule of the tiled frames and of the
// exported row routine.
//
// crCbToBgr565: first byte of a pair is Cr, second Cb; blue goes to bits
// 15..11 and red to bits 4..0. The rule of SP128M frames: the producers of
// that layout and the consumers of its RGB565 output agree on this
// assignment, so it stays.
void cbCrToRgb565Row_scalar(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst, size_t count,
                            const uint8_t* clipTable);
void crCbToBgr565Row_scalar(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst, size_t count,
                            const uint8_t* clipTable);

// The helpers below are internal to each file that includes them: the
// vector kernels' files are built for wider instruction sets, and the linker
// must not pick such a copy for a caller built for less.
namespace {

// The scalar kernel of a rule, for the pixels a vector kernel leaves over.
template <bool kExchanged>
inline void scalarRest(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst, size_t count,
                       const uint8_t* clipTable) {
    if (count == 0) return;
    if (kExchanged) {
        crCbToBgr565Row_scalar(luma, pairs, dst, count, clipTable);
    } else {
        cbCrToRgb565Row_scalar(luma, pairs, dst, count, clipTable);
    }
}

// The kernels run a block of rows per call, so that a tile or a frame pays
// one call rather than one per row: row i of `rows` comes from
// luma + i * lumaStride and the pairs at pairs + (i / 2) * pairsStride (rows
// 2k and 2k + 1 share a chroma row) and goes to dst + i * dstStride.
using Rgb565BlockFn = void (*)(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                               ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride,
                               size_t count, size_t rows, const uint8_t* clipTable);

template <typename Row>
inline void forEachRow(const Row& row, const uint8_t* luma, ptrdiff_t lumaStride,
                       const uint8_t* pairs, ptrdiff_t pairsStride, uint8_t* dst,
                       ptrdiff_t dstStride, size_t rows) {
    for (size_t i = 0; i < rows; ++i) {
        row(luma + static_cast<ptrdiff_t>(i) * lumaStride,
            pairs + static_cast<ptrdiff_t>(i / 2) * pairsStride,
            dst + static_cast<ptrdiff_t>(i) * dstStride);
    }
}

}  // namespace

#define QUILLON_RGB565_BLOCK(name)                                                                 \
    void name(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,                     \
              ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t count, size_t rows, \
              const uint8_t* clipTable)

// Through any table.
QUILLON_RGB565_BLOCK(cbCrToRgb565Block_scalar);
QUILLON_RGB565_BLOCK(crCbToBgr565Block_scalar);
QUILLON_RGB565_BLOCK(cbCrToRgb565Block_neon);
QUILLON_RGB565_BLOCK(crCbToBgr565Block_neon);
QUILLON_RGB565_BLOCK(cbCrToRgb565Block_sse2);
QUILLON_RGB565_BLOCK(crCbToBgr565Block_sse2);
QUILLON_RGB565_BLOCK(cbCrToRgb565Block_avx2);
QUILLON_RGB565_BLOCK(crCbToBgr565Block_avx2);
// AVX-512 with VBMI: the table is held in registers and read by byte
// permutes.
QUILLON_RGB565_BLOCK(cbCrToRgb565Block_avx512);
QUILLON_RGB565_BLOCK(crCbToBgr565Block_avx512);

// For the standard clamp table only: they compute the clamp, and read the
// table only for a row's last few pixels, through the scalar row kernels.
QUILLON_RGB565_BLOCK(cbCrToRgb565BlockClamp_neon);
QUILLON_RGB565_BLOCK(crCbToBgr565BlockClamp_neon);
QUILLON_RGB565_BLOCK(cbCrToRgb565BlockClamp_sse2);
QUILLON_RGB565_BLOCK(crCbToBgr565BlockClamp_sse2);
QUILLON_RGB565_BLOCK(cbCrToRgb565BlockClamp_avx2);
QUILLON_RGB565_BLOCK(crCbToBgr565BlockClamp_avx2);
QUILLON_RGB565_BLOCK(cbCrToRgb565BlockClamp_avx512);
QUILLON_RGB565_BLOCK(crCbToBgr565BlockClamp_avx512);

// The same bytes again, for pictures larger than the caches: where a
// block's rows start on cache lines they are written with streaming stores,
// which skip reading each line before filling it and leave the caches to the
// source. Like every streaming kernel they leave their stores unordered; the
// table's finishStreams orders them, called by the converter's StreamScope.
QUILLON_RGB565_BLOCK(cbCrToRgb565BlockClampStream_neon);
QUILLON_RGB565_BLOCK(crCbToBgr565BlockClampStream_neon);
QUILLON_RGB565_BLOCK(cbCrToRgb565BlockClampStream_sse2);
QUILLON_RGB565_BLOCK(crCbToBgr565BlockClampStream_sse2);
QUILLON_RGB565_BLOCK(cbCrToRgb565BlockClampStream_avx2);
QUILLON_RGB565_BLOCK(crCbToBgr565BlockClampStream_avx2);
QUILLON_RGB565_BLOCK(cbCrToRgb565BlockClampStream_avx512);
QUILLON_RGB565_BLOCK(crCbToBgr565BlockClampStream_avx512);

}  // namespace quillon

#endif  // QUILLON_RGB_RGB565_ROWS_H
