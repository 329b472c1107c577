/*
 * Builds tiled planes and frames from linear bytes. storedTileOrder alone knows how 64 x 32 tiles
 * are paired and ordered; tilePlane and tiledReadEnd walk its list, taking entry n as the tile at
 * n * kTileSize. makeTiledFrame tiles two random planes this way and frameBytes joins them, while
 * tileRowsPlane computes each byte's place directly for plain rows of tiles.
 */
#include "support/tiler.h"

#include <algorithm>
#include <random>

namespace qtest {

namespace {
constexpr int kTileWidth = 64;
constexpr int kTileHeight = 32;
constexpr int kTileSize = kTileWidth * kTileHeight;

int ceilDiv(int a, int b) { return (a + b - 1) / b; }
}  // namespace

std::vector<TilePlace> storedTileOrder(int width, int rows) {
    // Columns are stored in pairs: width 130 gives 4 columns, and 70 rows give 3 tile rows, 12
    // tiles in all.
    const int tilesPerRow = 2 * ceilDiv(width, 2 * kTileWidth);
    const int tileRows = ceilDiv(rows, kTileHeight);
    std::vector<TilePlace> order;
    for (int pair = 0; pair < tileRows / 2; ++pair) {
        for (int block = 0; block < tilesPerRow / 2; ++block) {
            // Even blocks store their upper two tiles first and odd blocks their lower two, so in
            // a 4-column plane tiles 4 and 5 come from row 1, and 6 and 7 from row 0.
            const int first = block % 2 == 0 ? 2 * pair : 2 * pair + 1;
            const int second = block % 2 == 0 ? 2 * pair + 1 : 2 * pair;
            order.push_back({2 * block, first});
            order.push_back({2 * block + 1, first});
            order.push_back({2 * block, second});
            order.push_back({2 * block + 1, second});
        }
    }
    if (tileRows % 2 == 1) {
        for (int column = 0; column < tilesPerRow; ++column) {
            order.push_back({column, tileRows - 1});
        }
    }
    return order;
}

std::vector<uint8_t> tilePlane(const uint8_t* linear, int width, int rows, uint8_t fill) {
    const std::vector<TilePlace> order = storedTileOrder(width, rows);
    std::vector<uint8_t> tiled(order.size() * kTileSize, fill);
    for (size_t n = 0; n < order.size(); ++n) {
        for (int i = 0; i < kTileHeight; ++i) {
            for (int j = 0; j < kTileWidth; ++j) {
                const int y = order[n].row * kTileHeight + i;
                const int x = order[n].column * kTileWidth + j;
                // Tiles reach past the plane's right and bottom edges; there linear has no byte
                // and the fill stays.
                if (x < width && y < rows) {
                    tiled[n * kTileSize + i * kTileWidth + j] =
                        linear[static_cast<size_t>(y) * width + x];
                }
            }
        }
    }
    return tiled;
}

std::vector<uint8_t> tileRowsPlane(const uint8_t* linear, int width, int rows, int tileWidth,
                                   int tileRows, int tilesPerRow, int tileRowCount, uint8_t fill) {
    const size_t tileBytes = size_t(tileWidth) * size_t(tileRows);
    std::vector<uint8_t> tiled(size_t(tilesPerRow) * size_t(tileRowCount) * tileBytes, fill);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            // With 4 x 4 tiles, 3 a row, byte 9 of row 5 lies in tile 1 * 3 + 2 = 5, at 5 * 16 + 1
            // * 4 + 1 = 85.
            const size_t tile = size_t(y / tileRows) * size_t(tilesPerRow) + size_t(x / tileWidth);
            tiled[tile * tileBytes + size_t(y % tileRows) * size_t(tileWidth) +
                  size_t(x % tileWidth)] = linear[size_t(y) * size_t(width) + size_t(x)];
        }
    }
    return tiled;
}

size_t tiledReadEnd(int width, int storedRows, int copiedRows) {
    const std::vector<TilePlace> order = storedTileOrder(width, storedRows);
    size_t end = 0;
    for (size_t n = 0; n < order.size(); ++n) {
        const int bytes = std::min(width - order[n].column * kTileWidth, kTileWidth);
        const int taken = std::min(copiedRows - order[n].row * kTileHeight, kTileHeight);
        if (bytes <= 0 || taken <= 0) continue;
        // For width 64 with 33 rows stored and copied, tile 2 holds the last row, so the end is 2
        // * 2048 + 0 * 64 + 64 = 4160.
        end = std::max(end, n * kTileSize + (taken - 1) * kTileWidth + bytes);
    }
    return end;
}

TiledFrame makeTiledFrame(int width, int height, uint32_t seed) {
    TiledFrame f;
    f.width = width;
    f.height = height;
    const int chromaRows = (height + 1) / 2;
    f.luma = randomBytes(static_cast<size_t>(width) * height, seed);
    f.chroma = randomBytes(static_cast<size_t>(width) * chromaRows, seed ^ 0x9E3779B9u);
    f.tiledLuma = tilePlane(f.luma.data(), width, height, 0x11);
    f.tiledChroma = tilePlane(f.chroma.data(), width, chromaRows, 0x22);
    return f;
}

std::vector<uint8_t> frameBytes(const TiledFrame& frame, size_t chromaOffset, size_t size,
                                uint8_t fill) {
    // Sized for both planes first, so that neither copy runs past the end when size is smaller;
    // the resize then cuts.
    std::vector<uint8_t> bytes(
        std::max({size, frame.tiledLuma.size(), chromaOffset + frame.tiledChroma.size()}), fill);
    std::copy(frame.tiledLuma.begin(), frame.tiledLuma.end(), bytes.begin());
    std::copy(frame.tiledChroma.begin(), frame.tiledChroma.end(), bytes.begin() + chromaOffset);
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> randomBytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> bytes(n);
    // One draw for each byte, so a shorter request is a prefix of a longer one with the same seed.
    for (auto& b : bytes) b = static_cast<uint8_t>(gen());
    return bytes;
}

}  // namespace qtest
