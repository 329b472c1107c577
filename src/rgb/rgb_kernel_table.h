// The RGB family's part of the kernel table, and how a set of levels fills
// it.
#ifndef QUILLON_RGB_RGB_KERNEL_TABLE_H
#define QUILLON_RGB_RGB_KERNEL_TABLE_H

#include "cpu/levels.h"
#include "cpu/stream_fence.h"
#include "rgb/rgb_rows.h"

namespace quillon {

struct RgbKernels {
    // By RgbLayout; the streaming ones, for pictures larger than the
    // caches, write whole lines past them where the rows allow.
    RgbBlockFn ycbcrToRgbBlock[kRgbLayouts];
    RgbBlockFn ycbcrToRgbBlockStream[kRgbLayouts];
};

// As initRepackKernels: the scalar kernels, then each level in `levels`,
// with `fence` set wherever a streaming kernel goes in.
constexpr void initRgbKernels(RgbKernels& k, FinishStreamsFn& fence, unsigned levels) {
    QUILLON_FILL_RGB_BLOCKS(k.ycbcrToRgbBlock, ycbcrToRgbBlock_scalar);
    QUILLON_FILL_RGB_BLOCKS(k.ycbcrToRgbBlockStream, ycbcrToRgbBlock_scalar);
#if defined(__aarch64__)
    if (levels & kLevelNeon) {
        QUILLON_FILL_RGB_BLOCKS(k.ycbcrToRgbBlock, ycbcrToRgbBlock_neon);
        QUILLON_FILL_RGB_BLOCKS(k.ycbcrToRgbBlockStream, ycbcrToRgbBlockStream_neon);
        // STNP orders like any other store: see initRepackKernels.
        fence = finishStreams_scalar;
    }
#elif defined(__x86_64__)
    if (levels & kLevelSse2) {
        // SSE2 keeps ordinary stores for large frames too, as its copies do.
        QUILLON_FILL_RGB_BLOCKS(k.ycbcrToRgbBlock, ycbcrToRgbBlock_sse2);
        QUILLON_FILL_RGB_BLOCKS(k.ycbcrToRgbBlockStream, ycbcrToRgbBlock_sse2);
    }
    // AVX-512 keeps these: its machines have AVX2, and its own kernels
    // could not be run where these were written.
    if (levels & kLevelAvx2) {
        QUILLON_FILL_RGB_BLOCKS(k.ycbcrToRgbBlock, ycbcrToRgbBlock_avx2);
        QUILLON_FILL_RGB_BLOCKS(k.ycbcrToRgbBlockStream, ycbcrToRgbBlockStream_avx2);
        fence = finishStreams_sse2;
    }
#endif
    (void)fence;
    (void)levels;
}

}  // namespace quillon

#endif  // QUILLON_RGB_RGB_KERNEL_TABLE_H
