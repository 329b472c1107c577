// Builds a 1280 x 720 picture of colour bars in the 64 x 32 macro-tiled
// layout a hardware decoder hands out (a 1280 x 736 tiled buffer), converts it
// to planar YUV420P with convert(), checks the result against the pattern and
// writes it as a raw frame.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "quillon.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kBufferHeight = 736;  // rounded up to whole tile rows

struct Ycc {
    uint8_t y, cb, cr;
};

// 75% colour bars over the top two thirds, a luma ramp below.
Ycc pattern(int x, int y) {
    static constexpr Ycc kBars[8] = {{180, 128, 128}, {162, 44, 142}, {131, 156, 44},
                                     {112, 72, 58},   {84, 184, 198}, {65, 100, 212},
                                     {35, 212, 114},  {16, 128, 128}};
    if (y < kHeight * 2 / 3) return kBars[x * 8 / kWidth];
    return {static_cast<uint8_t>(16 + x * 219 / (kWidth - 1)), 128, 128};
}

// Stored position of tile (column, row) in a plane of `perRow` stored tiles per
// row and `rows` tile rows: rows are paired and visited two columns at a time
// in a Z pattern; an unpaired last row is stored left to right.
long tileNumber(long column, long row, long perRow, long rows) {
    if (row % 2 == 1) return (column & ~3L) + column + 2 + (row - 1) * perRow;
    if (rows % 2 == 1 && row == rows - 1) return column + row * perRow;
    return ((column + 2) & ~3L) + column + row * perRow;
}

// Lays `rows` rows of `width` bytes out in tiles from `plane`; value(x, y)
// gives the byte at column x of row y.
template <typename Value>
void tilePlane(uint8_t* plane, int width, int rows, Value value) {
    const long perRow = 2 * ((width + 127) / 128);
    const long tileRows = (rows + 31) / 32;
    for (long r = 0; r < tileRows; ++r) {
        for (long c = 0; c < (width + 63) / 64; ++c) {
            uint8_t* tile = plane + 2048 * tileNumber(c, r, perRow, tileRows);
            for (int i = 0; i < 32 && 32 * r + i < rows; ++i) {
                for (int j = 0; j < 64 && 64 * c + j < width; ++j) {
                    tile[64 * i + j] = value(static_cast<int>(64 * c + j), static_cast<int>(32 * r + i));
                }
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "quillon-example.yuv";

    // The tiled chroma plane starts after the whole buffer's luma tiles, on an
    // 8192-byte boundary, and holds whole tile rows too.
    const size_t chromaOffset = (size_t{kWidth} * kBufferHeight + 8191) / 8192 * 8192;
    const size_t chromaRows = (kBufferHeight / 2 + 31) / 32 * 32;
    std::vector<uint8_t> tiled(chromaOffset + size_t{kWidth} * chromaRows);
    tilePlane(tiled.data(), kWidth, kHeight, [](int x, int y) { return pattern(x, y).y; });
    tilePlane(tiled.data() + chromaOffset, kWidth, kHeight / 2, [](int x, int y) {
        const Ycc c = pattern(x & ~1, 2 * y);
        return x % 2 == 0 ? c.cb : c.cr;
    });

    const size_t luma = size_t{kWidth} * kHeight;
    std::vector<uint8_t> planar(luma * 3 / 2);

    ColorConvertParams src{};
    src.width = kWidth;
    src.height = kBufferHeight;
    src.cropWidth = kWidth;
    src.cropHeight = kHeight;
    src.format = NV12Tile;
    src.buffer = tiled.data();
    ColorConvertParams dst{};
    dst.format = YUV420P;
    dst.buffer = planar.data();
    dst.planeAlignment = 1;  // a plain I420 file: Cb right after luma

    const int status = convert(src, dst, nullptr);
    if (status != 0) {
        fprintf(stderr, "convert refused the request (status %d)\n", status);
        return 1;
    }

    long wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Ycc want = pattern(x & ~1, y & ~1);
            const size_t c = size_t(y / 2) * (kWidth / 2) + x / 2;
            wrong += planar[size_t(y) * kWidth + x] != pattern(x, y).y;
            wrong += planar[luma + c] != want.cb;
            wrong += planar[luma + luma / 4 + c] != want.cr;
        }
    }
    if (wrong != 0) {
        fprintf(stderr, "the converted frame differs from the pattern in %ld samples\n", wrong);
        return 1;
    }

    FILE* out = fopen(path, "wb");
    if (out == nullptr || fwrite(planar.data(), 1, planar.size(), out) != planar.size() ||
        fclose(out) != 0) {
        fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    printf("Converted a %dx%d NV12Tile frame (tiled buffer %dx%d, %zu bytes) to YUV420P.\n",
           kWidth, kHeight, kWidth, kBufferHeight, tiled.size());
    printf("Every sample matches the colour-bar pattern; wrote %zu bytes to %s.\n",
           planar.size(), path);
    printf("View it with: ffplay -f rawvideo -pixel_format yuv420p -video_size %dx%d %s\n",
           kWidth, kHeight, path);
    return 0;
}
