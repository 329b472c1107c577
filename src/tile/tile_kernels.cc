#include "tile/tile_kernels.h"

#include "repack/chroma_rows.h"
#include "repack/row_copy.h"

namespace quillon {

void copyTile_scalar(const uint8_t* tile, int bytes, int rows, uint8_t* dst, int stride) {
    for (int i = 0; i < rows; ++i) {
        copyRow_scalar(tile + kTileRowBytes * i, dst + i * stride, bytes);
    }
}

void splitTile_scalar(const uint8_t* tile, int bytes, int rows, uint8_t* first, uint8_t* second,
                      int stride) {
    for (int i = 0; i < rows; ++i) {
        const int d = i * stride / 2;
        splitPairsRow_scalar(tile + kTileRowBytes * i, first + d, second + d, bytes / 2);
    }
}

}  // namespace quillon
