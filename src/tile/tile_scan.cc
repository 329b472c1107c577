#include "tile/tile_walker.h"

namespace quillon {

void scan(const Kernels& k, const uint8_t* tile, int bytesPerRow, int rows, uint8_t* linear,
          int offset, int stride, int planeHeight, int mode) {
    if (rows < 1) return;
    if (mode == kScanCopy) {
        k.copyTile(tile, bytesPerRow, rows, linear + offset, stride);
        return;
    }
    // offset is even (tile columns start at multiples of 64), so halving it
    // and each row offset separately lands on floor(y * stride / 2) + x / 2:
    // with an odd stride planar rows alternate between floor and ceil of
    // stride / 2 bytes apart, and the byte in between is left alone.
    const int planeBytes = planeHeight * stride / 2;
    uint8_t* firstPlane = linear + offset / 2;
    uint8_t* secondPlane = firstPlane + planeBytes;
    if (mode == kScanSplitSwapped) {
        k.splitTile(tile, bytesPerRow, rows, secondPlane, firstPlane, stride);
    } else {
        k.splitTile(tile, bytesPerRow, rows, firstPlane, secondPlane, stride);
    }
}

}  // namespace quillon
