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

// A run of blocks that lie side by side in the picture but anywhere in
// memory, such as the tiles of a tile row. Block j's rows are `width` luma
// bytes at blocks[j].luma + i * width and its chroma rows `width` bytes at
// blocks[j].pairs + (i / 2) * width, one after another; its pixels go to
// dst + 2 * width * j + i * dstStride. Every block is `width` pixels wide but
// the last, which is `lastCount` wide. One call pays for the whole run what a
// block kernel pays for each block: its setup and its constants.
//
// While block j is converted, a block of the same shape at fetchLuma and
// fetchPairs (unless null) is fetched into the caches for a later call: a
// hint, which the vector run kernels spread over the block's rows.
struct Rgb565RunBlock {
    const uint8_t* luma;
    const uint8_t* pairs;
    const uint8_t* fetchLuma;
    const uint8_t* fetchPairs;
};

using Rgb565BlockRunFn = void (*)(const Rgb565RunBlock* blocks, size_t count, size_t width,
                                  size_t lastCount, size_t rows, uint8_t* dst, ptrdiff_t dstStride,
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

// Lines [0, bytes) from p, asked for ahead of a read.
inline void fetchSpan(const uint8_t* p, size_t bytes) {
    for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(p + at, 0, 3);
}

template <size_t kBytes>
inline void fetchLines(const uint8_t* p) {
    for (size_t at = 0; at < kBytes; at += 64) __builtin_prefetch(p + at, 0, 3);
}

// Lines [0, bytes) of a block ahead, asked for all at once. A tile's planes
// and half tiles take spans known when compiling, so that their requests
// unroll: in a loop, a tiled frame through a run of NEON's block kernels
// counted 0.1 instructions a pixel more.
inline void fetchBlockPlane(const uint8_t* p, size_t bytes) {
    if (p == nullptr) return;
    if (bytes == 2048) return fetchLines<2048>(p);
    if (bytes == 1024) return fetchLines<1024>(p);
    fetchSpan(p, bytes);
}

// A run through any block kernel, one call a block: the levels whose block
// kernels serve a run as well as a run kernel would.
template <Rgb565BlockFn kBlock>
void blockRunByBlocks(const Rgb565RunBlock* blocks, size_t count, size_t width, size_t lastCount,
                      size_t rows, uint8_t* dst, ptrdiff_t dstStride, const uint8_t* clipTable) {
    const ptrdiff_t stride = static_cast<ptrdiff_t>(width);
    for (size_t j = 0; j < count; ++j) {
        fetchBlockPlane(blocks[j].fetchLuma, width * rows);
        fetchBlockPlane(blocks[j].fetchPairs, width * ((rows + 1) / 2));
        kBlock(blocks[j].luma, stride, blocks[j].pairs, stride,
               dst + 2 * stride * static_cast<ptrdiff_t>(j), dstStride,
               j + 1 == count ? lastCount : width, rows, clipTable);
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

#define QUILLON_RGB565_BLOCK_RUN(name)                                                    \
    void name(const Rgb565RunBlock* blocks, size_t count, size_t width, size_t lastCount, \
              size_t rows, uint8_t* dst, ptrdiff_t dstStride, const uint8_t* clipTable)

// Runs of the tiled rule: through any table, and for the standard table and
// streamed as above.
QUILLON_RGB565_BLOCK_RUN(cbCrToRgb565BlockRun_scalar);
QUILLON_RGB565_BLOCK_RUN(cbCrToRgb565BlockRun_avx2);
QUILLON_RGB565_BLOCK_RUN(cbCrToRgb565BlockRunClamp_avx2);
QUILLON_RGB565_BLOCK_RUN(cbCrToRgb565BlockRunClampStream_avx2);
QUILLON_RGB565_BLOCK_RUN(cbCrToRgb565BlockRunClamp_avx512);
QUILLON_RGB565_BLOCK_RUN(cbCrToRgb565BlockRunClampStream_avx512);

}  // namespace quillon

#endif  // QUILLON_RGB_RGB565_ROWS_H
