// A program that uses the installed library as any other project would; the
// README's example is its second half. Packs a 4 x 2 planar frame into
// semi-planar and checks the pairs, then shows a macro-tiled frame as RGB565
// through the standard clamp table from the header.
#include <stdio.h>

#include <vector>

#include <quillon.h>

static bool packsPlanarFrames() {
    unsigned char planar[12] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 20, 21};
    unsigned char packed[12] = {};
    ColorConvertParams src{};
    src.width = src.cropWidth = 4;
    src.height = src.cropHeight = 2;
    src.format = YUV420P;
    src.buffer = planar;
    ColorConvertParams dst = src;
    dst.format = SP;
    dst.buffer = packed;
    dst.planeAlignment = 1;
    const unsigned char want[12] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 20, 11, 21};
    if (convert(src, dst, nullptr) != 0) return false;
    for (int i = 0; i < 12; ++i) {
        if (packed[i] != want[i]) return false;
    }
    return true;
}

// A width x height picture (width a multiple of 4) held in a tiled buffer of
// whole 64 x 32 tiles, to packed RGB565 (2 bytes a pixel, low byte first);
// empty if refused.
std::vector<unsigned char> tiledToRgb565(unsigned char* tiled, unsigned width, unsigned height) {
    unsigned char table[kQuillonClipTableEntries];
    std::vector<unsigned char> rgb(2 * width * height);
    ColorConvertParams src{};
    src.width = (width + 127) / 128 * 128;  // tile rows come in pairs of 64-byte tiles
    src.height = (height + 31) / 32 * 32;
    src.cropWidth = width;
    src.cropHeight = height;
    src.format = NV12Tile;
    src.buffer = tiled;
    ColorConvertParams dst{};
    dst.width = dst.cropWidth = width;
    dst.height = dst.cropHeight = height;
    dst.format = RGB565;
    dst.buffer = rgb.data();
    if (convert(src, dst, quillonFillClipTable(table)) != 0) rgb.clear();
    return rgb;
}

static bool showsTiledFramesAsRgb565() {
    // 128 x 32: one row of two tiles; the chroma tiles start at 8192. Peak
    // white (Y 235, no colour) is 0xffff whatever the tile order.
    std::vector<unsigned char> tiled(8192 + 4096, 128);
    for (int i = 0; i < 4096; ++i) tiled[i] = 235;
    const std::vector<unsigned char> rgb = tiledToRgb565(tiled.data(), 128, 32);
    if (rgb.size() != 2 * 128 * 32) return false;
    for (unsigned char byte : rgb) {
        if (byte != 0xff) return false;
    }
    return true;
}

int main() {
    if (!packsPlanarFrames() || !showsTiledFramesAsRgb565()) return 1;
    puts("consumer: converted through the installed libquillon");
    return 0;
}
