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
    (void)fence;
    (void)levels;
}

}  // namespace quillon

#endif  // QUILLON_RGB_RGB_KERNEL_TABLE_H
