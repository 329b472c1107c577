#include "core/tile_walker.h"
#include "frame/tile_layout.h"

namespace quillon {

namespace {

constexpr int64_t kIntLimit = int64_t{1} << 31;

// Whether the tile kernels, which step their rows by i * stride in an int,
// can place every row of a tile at this stride.
bool tileKernelsReach(int64_t stride) { return stride * kTileRows < kIntLimit; }

}  // namespace

void scanTile(const Kernels& k, const uint8_t* tile, int bytes, int rows, const DetileTarget& to,
              int64_t offset) {
    if (rows < 1) return;
    if (!to.split) {
        uint8_t* dst = to.first + offset;
        if (tileKernelsReach(to.stride)) {
            k.copyTile(tile, bytes, rows, dst, static_cast<int>(to.stride));
            return;
        }
        for (int i = 0; i < rows; ++i) {
            k.copyRow(tile + kTileRowBytes * i, dst + i * to.stride, bytes);
        }
        return;
    }
    // offset is even (tile rows start on even plane rows and tile columns at
    // multiples of 64), so halving it and each row offset separately lands on
    // floor(y * stride / 2) + x / 2: with an odd stride planar rows alternate
    // between floor and ceil of stride / 2 bytes apart, and the byte in
    // between is left alone.
    uint8_t* first = to.first + offset / 2;
    if (to.secondStride == 0 && tileKernelsReach(to.stride)) {
        k.splitTile(tile, bytes, rows, first, to.second + offset / 2, static_cast<int>(to.stride));
        return;
    }
    // Row by row: planes of different strides, or strides too long for the
    // tile kernels' arithmetic. A split target's stride is positive here.
    const int64_t y = offset / to.stride, x = offset % to.stride;
    const int64_t secondStride = to.secondStride != 0 ? to.secondStride : to.stride;
    uint8_t* second = to.second + y * secondStride / 2 + x / 2;
    for (int i = 0; i < rows; ++i) {
        k.splitPairsRow(tile + kTileRowBytes * i, first + i * to.stride / 2,
                        second + i * secondStride / 2, bytes / 2);
    }
}

void scan(const Kernels& k, const uint8_t* tile, int bytesPerRow, int rows, uint8_t* linear,
          int offset, int stride, int planeHeight, int mode) {
    if (rows < 1) return;
    const int planeBytes = planeHeight * stride / 2;
    DetileTarget to{linear, nullptr, stride, mode != kScanCopy};
    if (mode == kScanSplit) to.second = linear + planeBytes;
    if (mode == kScanSplitSwapped) {
        to.first = linear + planeBytes;
        to.second = linear;
    }
    scanTile(k, tile, bytesPerRow, rows, to, offset);
}

}  // namespace quillon
