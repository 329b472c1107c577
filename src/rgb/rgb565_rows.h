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

// First byte of a pair is Cb, second Cr; red goes to bits 15..11 and blue to
// bits 4..0. The rule of the tiled frames and of the exported row routine.
using CbCrToRgb565RowFn = void (*)(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst,
                                   size_t count, const uint8_t* clipTable);

// First byte of a pair is Cr, second Cb; blue goes to bits 15..11 and red to
// bits 4..0. The rule of SP128M frames: the producers of that layout and the
// consumers of its RGB565 output agree on this assignment, so it stays.
using CrCbToBgr565RowFn = void (*)(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst,
                                   size_t count, const uint8_t* clipTable);

void cbCrToRgb565Row_scalar(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst, size_t count,
                            const uint8_t* clipTable);
void crCbToBgr565Row_scalar(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst, size_t count,
                            const uint8_t* clipTable);

// Versions for the standard clamp table only: they compute the clamp and read
// the table only for a row's last few pixels, through the scalar kernels.
void cbCrToRgb565RowClamp_neon(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst,
                               size_t count, const uint8_t* clipTable);
void crCbToBgr565RowClamp_neon(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst,
                               size_t count, const uint8_t* clipTable);
void cbCrToRgb565Row_sse2(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst, size_t count,
                          const uint8_t* clipTable);
void crCbToBgr565Row_sse2(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst, size_t count,
                          const uint8_t* clipTable);
void cbCrToRgb565Row_avx2(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst, size_t count,
                          const uint8_t* clipTable);
void crCbToBgr565Row_avx2(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst, size_t count,
                          const uint8_t* clipTable);
void cbCrToRgb565RowClamp_sse2(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst,
                               size_t count, const uint8_t* clipTable);
void crCbToBgr565RowClamp_sse2(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst,
                               size_t count, const uint8_t* clipTable);
void cbCrToRgb565RowClamp_avx2(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst,
                               size_t count, const uint8_t* clipTable);
void crCbToBgr565RowClamp_avx2(const uint8_t* luma, const uint8_t* pairs, uint8_t* dst,
                               size_t count, const uint8_t* clipTable);

}  // namespace quillon

#endif  // QUILLON_RGB_RGB565_ROWS_H
