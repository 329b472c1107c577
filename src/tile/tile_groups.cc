/*
 * Copies, splits or swaps rows of 64-byte tile groups one byte at a time, in plain C++. Both entry
 * points end in movePart, which finds each source byte through groupByte: detileGroupPart passes
 * it a cut of one group, detileGroups_scalar whole groups in turn.
 */
#include "tile/tile_groups.h"

namespace quillon {

namespace {

// Byte x (0..63) of row r of a group of tiles kWidth bytes wide and
// tileRows rows high: tile x / kWidth, its row r, its byte x % kWidth.
inline const uint8_t* groupByte(const uint8_t* group, int width, int tileRows, int r, int x) {
    // With width 16 and 4 rows a tile, byte 37 of row 2 is at 2 * 64 + 2 * 16 + 5 = 165.
    return group + (x / width) * width * tileRows + r * width + x % width;
}

void movePart(int move, int width, const uint8_t* group, int tileRows, int row, int rows, int from,
              int bytes, uint8_t* dst, int64_t stride, uint8_t* dst2, int64_t stride2) {
    for (int i = 0; i < rows; ++i) {
        uint8_t* const out = dst + i * stride;
        if (move == kMoveCopy) {
            for (int x = 0; x < bytes; ++x)
                out[x] = *groupByte(group, width, tileRows, row + i, from + x);
            continue;
        }
        // Only a split has a second plane; the others may pass none.
        uint8_t* const out2 = move == kMoveSplit ? dst2 + i * stride2 : nullptr;
        // An odd count would make the last pass read and write one byte past the range.
        for (int x = 0; x < bytes; x += 2) {
            const uint8_t a = *groupByte(group, width, tileRows, row + i, from + x);
            const uint8_t b = *groupByte(group, width, tileRows, row + i, from + x + 1);
            if (move == kMoveSwap) {
                out[x] = b;
                out[x + 1] = a;
            } else {
                // The pair at x = 6 lands at byte 3 of both planes.
                out[x / 2] = a;
                out2[x / 2] = b;
            }
        }
    }
}

}  // namespace

void detileGroupPart(int move, int tileWidth, const uint8_t* group, int tileRows, int row, int rows,
                     int from, int bytes, uint8_t* dst, int64_t stride, uint8_t* dst2,
                     int64_t stride2) {
    movePart(move, tileWidth, group, tileRows, row, rows, from, bytes, dst, stride, dst2, stride2);
}

template <int kMove, int kWidth>
void detileGroups_scalar(const uint8_t* src, int64_t groups, int tileRows, int row, int rows,
                         uint8_t* dst, int64_t stride, uint8_t* dst2, int64_t stride2) {
    const int64_t groupBytes = int64_t{kGroupBytes} * tileRows;
    // A split group fills 32 bytes in each plane, so group 3 starts at byte 96 of both.
    const int64_t outBytes = kMove == kMoveSplit ? kGroupBytes / 2 : kGroupBytes;
    for (int64_t g = 0; g < groups; ++g) {
        // A null dst2 is passed on as it is, since adding an offset to it would be undefined.
        movePart(kMove, kWidth, src + g * groupBytes, tileRows, row, rows, 0, kGroupBytes,
                 dst + g * outBytes, stride, dst2 == nullptr ? nullptr : dst2 + g * outBytes,
                 stride2);
    }
}

QUILLON_INSTANTIATE_GROUP_KERNELS(detileGroups_scalar);

}  // namespace quillon
