#include "core/tile_walker.h"

#include "frame/tile_layout.h"
#include "tile/tile_groups.h"

namespace quillon {

namespace {

constexpr int64_t kBlockBytes = 4 * kTileBytes;  // two columns of a pair of tile rows

int64_t minInt64(int64_t a, int64_t b) { return a < b ? a : b; }

// One tile row of the walk: where its rows go and how many are moved.
struct TileRow {
    int64_t firstRow;               // plane row of the tile row's first row
    int rows;                       // rows moved; 0 when the row holds none
    const uint8_t* left = nullptr;  // the tile last visited in this row
};

struct Walk {
    const Kernels& k;
    int64_t width;
    const DetileTarget& to;
    // Set when the plane goes out in whole cache lines: every row then
    // starts `lead` bytes into a line, a multiple of 16.
    bool lines;
    int lead;
    // Set when the tile kernels can place every row of a tile themselves:
    // one stride for both split planes, and one short enough for their int
    // row steps. Otherwise scanTile places the rows one by one.
    bool direct;

    // Moves tile column `column` of `row` from `tile`, clipped to the plane.
    void visit(const uint8_t* tile, TileRow& row, int64_t column) const {
        const int bytes = static_cast<int>(minInt64(width - kTileWidth * column, kTileWidth));
        if (bytes <= 0 || row.rows <= 0) return;
        const int64_t offset = row.firstRow * to.stride + kTileWidth * column;
        if (!direct) {
            scanTile(k, tile, bytes, row.rows, to, offset);
            return;
        }
        const int stride = static_cast<int>(to.stride);
        if (!lines) {
            if (to.split) {
                k.splitTile(tile, bytes, row.rows, to.first + offset / 2, to.second + offset / 2,
                            stride);
            } else {
                k.copyTile(tile, bytes, row.rows, to.first + offset, stride);
            }
            return;
        }
        // Each tile finishes the line that its left neighbour began, so that
        // every line is written at once. The first column's rows begin
        // inside a line of the row above, and the last column's end inside
        // one of the row below; those partial lines go the ordinary way.
        uint8_t* const at = to.first + offset;
        if (column == 0 && lead != 0) {
            k.copyTile(tile, kTileWidth - lead, row.rows, at, stride);
        } else {
            // Here the first column's lines start with its rows, so no left
            // neighbour is read and the tile itself stands in for one.
            k.copyTileLines(column == 0 ? tile : row.left, tile, row.rows, at, stride);
        }
        if (column == width / kTileWidth - 1 && lead != 0) {
            k.copyTile(tile + kTileWidth - lead, lead, row.rows, at + kTileWidth - lead, stride);
        }
        row.left = tile;
    }
};

}  // namespace

int64_t storedTilesPerRow(int64_t width) {
    return 2 * ((width + 2 * kTileWidth - 1) / (2 * kTileWidth));
}

int64_t tiledPlaneBytes(int64_t width, int64_t rows) {
    const int64_t tileRows = (rows + kTileRows - 1) / kTileRows;
    return tileRows * storedTilesPerRow(width) * kTileBytes;
}

DetileTarget targetFromRow(const DetileTarget& to, int64_t row) {
    DetileTarget at = to;
    if (to.split) {
        // Split planes keep rows of half the unsplit stride each.
        at.first += row * (to.stride / 2);
        at.second += row * ((to.secondStride != 0 ? to.secondStride : to.stride) / 2);
    } else {
        at.first += row * to.stride;
    }
    return at;
}

void detileRect(const Kernels& k, const TiledPlane& src, int64_t firstByte, int64_t width,
                int64_t firstRow, int64_t rows, const DetileTarget& to) {
    if (rows < 1 || width < 1) return;
    const int64_t tileWidth = src.tile.width, tileRows = src.tile.rows;
    const int widthIndex = groupWidthIndex(tileWidth);
    const int move = to.split ? kMoveSplit : to.swap ? kMoveSwap : kMoveCopy;
    const DetileGroupsFn run = k.detileGroups[move][widthIndex];
    const bool zOrder = src.tile.order == TileOrder::kZ64x32;
    const int64_t groupBytes = kGroupBytes * tileRows;
    const int64_t tileRowBytes = src.tilesPerRow * tileWidth * tileRows;
    // Split, each plane keeps rows of half the unsplit bytes.
    const int64_t stride = to.split ? to.stride / 2 : to.stride;
    const int64_t stride2 = to.secondStride != 0 ? to.secondStride / 2 : stride;
    const int64_t outPerByte2 = to.split ? 1 : 2;  // output bytes per two plane bytes
    const int64_t endByte = firstByte + width, endRow = firstRow + rows;
    for (int64_t y = firstRow; y < endRow;) {
        const int64_t tileRow = y / tileRows;
        const int row = static_cast<int>(y - tileRow * tileRows);
        const int n = static_cast<int>(minInt64(tileRows - row, endRow - y));
        const int64_t outRow = y - firstRow;
        uint8_t* const dst = to.first + outRow * stride;
        uint8_t* const dst2 = to.split ? to.second + outRow * stride2 : nullptr;
        // The group holding byte x of this tile row. Linear rows of tiles
        // hold their groups back to back; in the Z order a group is a tile.
        const auto groupAt = [&](int64_t x) {
            const int64_t g = x / kGroupBytes;
            if (zOrder) {
                return src.data +
                       kTileBytes * static_cast<int64_t>(tileNumber(
                                        static_cast<uint64_t>(g), static_cast<uint64_t>(tileRow),
                                        static_cast<uint64_t>(src.tilesPerRow),
                                        static_cast<uint64_t>(src.tileRows)));
            }
            return src.data + tileRow * tileRowBytes + g * groupBytes;
        };
        for (int64_t x = firstByte; x < endByte;) {
            const int64_t at = (x - firstByte) * outPerByte2 / 2;
            const int from = static_cast<int>(x % kGroupBytes);
            const int64_t whole = from == 0 ? (endByte - x) / kGroupBytes : 0;
            if (whole > 0) {
                // Whole groups: in the Z order one tile at a time, since
                // neighbouring tiles need not be stored side by side.
                const int64_t groups = zOrder ? 1 : whole;
                run(groupAt(x), groups, static_cast<int>(tileRows), row, n, dst + at, stride,
                    dst2 == nullptr ? nullptr : dst2 + at, stride2);
                x += groups * kGroupBytes;
                continue;
            }
            const int bytes = static_cast<int>(minInt64(kGroupBytes - from, endByte - x));
            detileGroupPart(move, static_cast<int>(tileWidth), groupAt(x),
                            static_cast<int>(tileRows), row, n, from, bytes, dst + at, stride,
                            dst2 == nullptr ? nullptr : dst2 + at, stride2);
            x += bytes;
        }
        y += n;
    }
}

void detileRows(const Kernels& k, const TiledPlane& src, int64_t width, int64_t firstRow,
                int64_t rows, const DetileTarget& to, bool stream) {
    if (rows < 1 || width < 1) return;
    // Planes in rows of tiles, and pairs swapped in any order, take the
    // walk by columns of tiles.
    if (src.tile.order != TileOrder::kZ64x32 || to.swap) {
        // That walk lands its first row at the target's start.
        detileRect(k, src, 0, width, firstRow, rows, targetFromRow(to, firstRow));
        return;
    }
    const int64_t endRow = firstRow + rows;
    // Copied rows can go out in whole lines when every row starts at the
    // same place in a line (the stride is a multiple of a line), the rows
    // end on a tile's edge, and the lines split into 16-byte pieces of whole
    // tile rows. The tile kernels step rows in an int.
    const int lead = static_cast<int>(reinterpret_cast<uintptr_t>(to.first) & 63);
    const bool direct = to.stride * kTileRows < (int64_t{1} << 31) && to.secondStride == 0;
    const bool lines = direct && stream && !to.split && width % kTileWidth == 0 &&
                       to.stride % 64 == 0 && lead % 16 == 0;
    const Walk walk{k, width, to, lines, lead, direct};
    const int64_t blocks = (width + 2 * kTileWidth - 1) / (2 * kTileWidth);
    const int64_t pairBytes = 2 * src.tilesPerRow * kTileBytes;
    // The rows of tile row `r` that the call moves: all of them or none,
    // since the walk starts on a tile row, except at its end.
    const auto tileRow = [&](int64_t r) {
        const int64_t first = kTileRows * r;
        const int64_t n = first < firstRow ? 0 : minInt64(endRow - first, kTileRows);
        return TileRow{first, static_cast<int>(n > 0 ? n : 0)};
    };
    // Rows are taken a pair of tile rows (64 plane rows) at a time, reading
    // the source strictly front to back.
    for (int64_t pair = firstRow / (2 * kTileRows); 2 * kTileRows * pair < endRow; ++pair) {
        const uint8_t* s = src.data + pair * pairBytes;
        TileRow upper = tileRow(2 * pair);
        if (2 * pair == src.tileRows - 1) {
            // The unpaired last tile row: its tiles follow each other in
            // column order.
            for (int64_t c = 0; c < 2 * blocks; ++c) walk.visit(s + kTileBytes * c, upper, c);
            continue;
        }
        TileRow lower = tileRow(2 * pair + 1);
        for (int64_t b = 0; b < blocks; ++b) {
            // Even blocks start in the upper tile row, odd ones in the lower.
            TileRow& a = b % 2 == 0 ? upper : lower;
            TileRow& z = b % 2 == 0 ? lower : upper;
            const uint8_t* block = s + kBlockBytes * b;
            walk.visit(block, a, 2 * b);
            walk.visit(block + kTileBytes, a, 2 * b + 1);
            walk.visit(block + 2 * kTileBytes, z, 2 * b);
            walk.visit(block + 3 * kTileBytes, z, 2 * b + 1);
        }
    }
}

void putInPlace(const Kernels& k, int width, int storedRows, int rows, const uint8_t* tiled,
                uint8_t* linear, int mode, bool stream) {
    if (rows < 1 || width < 1) return;
    const TiledPlane src{tiled, storedTilesPerRow(width), (storedRows + kTileRows - 1) / kTileRows};
    const int64_t planeBytes = int64_t{rows} * width / 2;
    DetileTarget to{linear, nullptr, width, mode != kScanCopy};
    if (mode == kScanSplit) to.second = linear + planeBytes;
    if (mode == kScanSplitSwapped) {
        to.first = linear + planeBytes;
        to.second = linear;
    }
    detileRows(k, src, width, 0, rows, to, stream);
}

}  // namespace quillon
