#include "tile/tile_walker.h"

namespace quillon {

namespace {
constexpr int kTileStride = 64;
}

void scan(const Kernels& k, const uint8_t* tile, int bytesPerRow, int rows, uint8_t* linear,
          int offset, int stride, int planeHeight, int mode) {
    if (mode == kScanCopy) {
        for (int i = 0; i < rows; ++i) {
            k.copyRow(tile + kTileStride * i, linear + offset + i * stride, bytesPerRow);
        }
        return;
    }
    // offset is even (tile columns start at multiples of 64), so halving it
    // and each row offset separately lands on floor(y * stride / 2) + x / 2:
    // with an odd stride planar rows alternate between floor and ceil of
    // stride / 2 bytes apart, and the byte in between is left alone.
    const int planeBytes = planeHeight * stride / 2;
    uint8_t* firstPlane = linear + offset / 2;
    uint8_t* secondPlane = firstPlane + planeBytes;
    uint8_t* firstBytes = mode == kScanSplitSwapped ? secondPlane : firstPlane;
    uint8_t* secondBytes = mode == kScanSplitSwapped ? firstPlane : secondPlane;
    const int pairs = bytesPerRow / 2;
    for (int i = 0; i < rows; ++i) {
        const int d = i * stride / 2;
        k.splitPairsRow(tile + kTileStride * i, firstBytes + d, secondBytes + d, pairs);
    }
}

}  // namespace quillon
