/*
 * Converts one tile by a single call to the block RGB565 kernel, then moves the caller's output
 * pointer on.
 */
#include "core/tile_block.h"

namespace quillon {

namespace {
constexpr size_t kTileStride = 64;
}

void traverseTileBlock(const Kernels& k, uint8_t** out, const uint8_t* luma, const uint8_t* chroma,
                       size_t width, size_t height, size_t stride, const uint8_t* clipTable) {
    // Both planes step 64 bytes a row however narrow the clipped width is.
    k.cbCrToRgb565Block(luma, kTileStride, chroma, kTileStride, *out,
                        static_cast<ptrdiff_t>(stride), width, height, clipTable);
    *out += stride * height;
}

}  // namespace quillon
