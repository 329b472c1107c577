/*
 * Portable kernels that move one tile's rows into linear planes; initTileKernels installs them
 * before any vector level replaces them.
 */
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
        // Multiplying before halving keeps odd strides exact: stride 5 gives offsets 0, 2, 5, 7.
        const int d = i * stride / 2;
        splitPairsRow_scalar(tile + kTileRowBytes * i, first + d, second + d, bytes / 2);
    }
}

void copyTileLines_scalar(const uint8_t* left, const uint8_t* tile, int rows, uint8_t* dst,
                          int stride) {
    for (int i = 0; i < rows; ++i) {
        uint8_t* const row = dst + i * stride;
        // Taken per row, since a stride off a multiple of 64 shifts it.
        const int lead = static_cast<int>(reinterpret_cast<uintptr_t>(row) & 63);
        for (int j = 0; j < lead; ++j) row[j - lead] = left[kTileRowBytes * i + 64 - lead + j];
        // With lead 16, tile bytes 48 to 63 stay unwritten until a call passes this tile as
        // `left`.
        for (int j = 0; j < 64 - lead; ++j) row[j] = tile[kTileRowBytes * i + j];
    }
}

}  // namespace quillon
