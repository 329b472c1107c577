// The shape of the vector copyTileLines kernels, shared by every level: only
// the streaming store of a shifted line and the ordinary row copy differ.
#ifndef QUILLON_TILE_TILE_LINES_H
#define QUILLON_TILE_TILE_LINES_H

#include <stdint.h>

#include "tile/tile_kernels.h"

namespace quillon {

// Internal to each kernel file, which compiles it for its own instruction set.
namespace {

// `Level` gives `template <int FromLeft> static void streamShiftedRows(left,
// tile, rows, line, stride)`, which streams lines that start 16 * FromLeft
// bytes before their rows, and `static void copyRow(src, dst, n)`.
template <typename Level>
void copyTileLinesWith(const uint8_t* left, const uint8_t* tile, int rows, uint8_t* dst,
                       int stride) {
    const int lead = static_cast<int>(reinterpret_cast<uintptr_t>(dst) & 63);
    if (stride % 64 == 0 && lead % 16 == 0) {
        // Every row starts at the same place in its line: one shape for all.
        uint8_t* const line = dst - lead;
        switch (lead / 16) {
            case 0:
                Level::template streamShiftedRows<0>(left, tile, rows, line, stride);
                return;
            case 1:
                Level::template streamShiftedRows<1>(left, tile, rows, line, stride);
                return;
            case 2:
                Level::template streamShiftedRows<2>(left, tile, rows, line, stride);
                return;
            default:
                Level::template streamShiftedRows<3>(left, tile, rows, line, stride);
                return;
        }
    }
    // Rows at different places in their lines: the same bytes, stored the
    // ordinary way.
    for (int i = 0; i < rows; ++i, left += kTileRowBytes, tile += kTileRowBytes) {
        uint8_t* const row = dst + static_cast<intptr_t>(i) * stride;
        const int at = static_cast<int>(reinterpret_cast<uintptr_t>(row) & 63);
        Level::copyRow(left + 64 - at, row - at, at);
        Level::copyRow(tile, row, 64 - at);
    }
}

}  // namespace

}  // namespace quillon

#endif  // QUILLON_TILE_TILE_LINES_H
