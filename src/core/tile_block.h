// RGB565 conversion of one tile of a frame stored in 64 x 32 macro-tiles,
// with no de-tiled copy in between.
#ifndef QUILLON_CORE_TILE_BLOCK_H
#define QUILLON_CORE_TILE_BLOCK_H

#include <stddef.h>
#include <stdint.h>

#include "frame/tile_layout.h"
#include "kernels/kernels.h"

namespace quillon {

// Converts `height` rows of `width` pixels of one luma tile (rows 64 bytes
// apart) with the chroma rows from `chroma` (64 bytes apart, each serving
// two luma rows) to RGB565 rows at *out, `stride` bytes apart. *out ends
// `height` rows on, also when `width` is 0.
void traverseTileBlock(const Kernels& k, uint8_t** out, const uint8_t* luma, const uint8_t* chroma,
                       size_t width, size_t height, size_t stride, const uint8_t* clipTable);

}  // namespace quillon

#endif  // QUILLON_CORE_TILE_BLOCK_H
