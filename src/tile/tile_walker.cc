#include "tile/tile_walker.h"

namespace quillon {

namespace {

constexpr int kTileWidth = 64;
constexpr int kTileRows = 32;
constexpr int kTileBytes = kTileWidth * kTileRows;
constexpr int kBlockBytes = 4 * kTileBytes;  // two columns of a pair of tile rows

int minInt(int a, int b) { return a < b ? a : b; }

// One tile row of the walk: where its rows go and how many are copied.
struct TileRow {
    int linearOffset;               // linear offset of the row's first byte
    int rows;                       // rows copied; 0 or less when the row holds none
    const uint8_t* left = nullptr;  // the tile last visited in this row
};

struct Walk {
    const Kernels& k;
    int width;
    int planeRows;
    uint8_t* linear;
    int mode;
    // Set when the plane goes out in whole cache lines: every row then
    // starts `lead` bytes into a line, a multiple of 16.
    bool lines;
    int lead;

    // Scans tile column `column` of `row` from `tile`, clipped to the plane.
    void visit(const uint8_t* tile, TileRow& row, int column) const {
        const int bytes = minInt(width - kTileWidth * column, kTileWidth);
        if (bytes <= 0 || row.rows <= 0) return;
        const int offset = row.linearOffset + kTileWidth * column;
        if (!lines) {
            scan(k, tile, bytes, row.rows, linear, offset, width, planeRows, mode);
            return;
        }
        // Each tile finishes the line that its left neighbour began, so that
        // every line is written at once. The first column's rows begin
        // inside a line of the row above, and the last column's end inside
        // one of the row below; those partial lines go the ordinary way.
        if (column == 0 && lead != 0) {
            k.copyTile(tile, kTileWidth - lead, row.rows, linear + offset, width);
        } else {
            // Here the first column's lines start with its rows, so no left
            // neighbour is read and the tile itself stands in for one.
            k.copyTileLines(column == 0 ? tile : row.left, tile, row.rows, linear + offset, width);
        }
        if (column == width / kTileWidth - 1 && lead != 0) {
            k.copyTile(tile + kTileWidth - lead, lead, row.rows,
                       linear + offset + kTileWidth - lead, width);
        }
        row.left = tile;
    }
};

}  // namespace

int64_t tiledPlaneBytes(int64_t width, int64_t rows) {
    const int64_t tileRows = (rows + kTileRows - 1) / kTileRows;
    const int64_t storedColumns = 2 * ((width + 2 * kTileWidth - 1) / (2 * kTileWidth));
    return tileRows * storedColumns * kTileBytes;
}

void putInPlace(const Kernels& k, int width, int storedRows, int rows, const uint8_t* tiled,
                uint8_t* linear, int mode, bool stream) {
    if (rows < 1 || width < 1) return;
    // Copied rows can go out in whole lines when every row starts at the
    // same place in a line (the width is a multiple of a line) and the
    // lines split into 16-byte pieces of whole tile rows.
    const int lead = static_cast<int>(reinterpret_cast<uintptr_t>(linear) & 63);
    const bool lines = stream && mode == kScanCopy && width % kTileWidth == 0 && lead % 16 == 0;
    const Walk walk{k, width, rows, linear, mode, lines, lead};
    const int blocks = (width + 2 * kTileWidth - 1) / (2 * kTileWidth);
    const uint8_t* s = tiled;
    // Rows are taken a pair of tile rows (64 plane rows) at a time, reading
    // the source strictly front to back.
    for (int firstRow = 0; firstRow < rows; firstRow += 2 * kTileRows) {
        TileRow upper{firstRow * width, minInt(rows - firstRow, kTileRows)};
        if (storedRows - firstRow <= kTileRows) {
            // The unpaired last tile row: its tiles follow each other in
            // column order.
            for (int b = 0; b < blocks; ++b) {
                walk.visit(s + 2 * kTileBytes * b, upper, 2 * b);
                walk.visit(s + 2 * kTileBytes * b + kTileBytes, upper, 2 * b + 1);
            }
            s += 2 * kTileBytes * blocks;
            continue;
        }
        TileRow lower{(firstRow + kTileRows) * width,
                      minInt(rows - firstRow - kTileRows, kTileRows)};
        for (int b = 0; b < blocks; ++b) {
            // Even blocks start in the upper tile row, odd ones in the lower.
            TileRow& a = b % 2 == 0 ? upper : lower;
            TileRow& z = b % 2 == 0 ? lower : upper;
            const uint8_t* block = s + kBlockBytes * b;
            walk.visit(block, a, 2 * b);
            walk.visit(block + kTileBytes, a, 2 * b + 1);
            walk.visit(block + 2 * kTileBytes, z, 2 * b);
            walk.visit(block + 3 * kTileBytes, z, 2 * b + 1);
        }
        s += kBlockBytes * blocks;
    }
}

}  // namespace quillon
