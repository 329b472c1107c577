/*
 * Prepares the inputs of a measurement: a fixed list of format pairs, a source and a destination
 * for one pair at a given size, and the lookup table it runs with. makeFrame sizes both buffers
 * from the formats, fills the source with noise and points the two records at the buffers the
 * Frame owns.
 */
#include "frames.h"

#include <random>

namespace qbench {

namespace {

// The multiple of p at or above v: roundUp(720, 32) is 751 / 32 * 32 = 736. p must not be 0.
size_t roundUp(size_t v, size_t p) { return (v + p - 1) / p * p; }

// The fixed seed gives the same bytes on each call, so repeated runs convert equal input.
std::vector<uint8_t> noise(size_t n) {
    std::mt19937 gen(1);
    std::vector<uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<uint8_t>(gen());
    return bytes;
}

ColorConvertParams record(int format, size_t w, size_t h, size_t cropW, size_t cropH) {
    ColorConvertParams p{};
    p.width = w;
    p.height = h;
    p.cropWidth = cropW;
    p.cropHeight = cropH;
    p.format = static_cast<ColorConvertFormat>(format);
    p.planeAlignment = 1;
    return p;
}

}  // namespace

const std::vector<Route>& routes() {
    static const std::vector<Route> kRoutes = {
        {"NV12Tile_to_SP", NV12Tile, SP},
        {"NV12Tile_to_YUV420P", NV12Tile, YUV420P},
        {"NV12Tile_to_YVU420P", NV12Tile, YVU420P},
        {"YUV420P_to_SP", YUV420P, SP},
        {"YVU420P_to_SP", YVU420P, SP},
        {"YUV420P_to_SP128M", YUV420P, SP128M},
        {"YVU420P_to_SP128M", YVU420P, SP128M},
        {"SP128M_to_YUV420P", SP128M, YUV420P},
        {"SP128M_to_YVU420P", SP128M, YVU420P},
        {"YT_to_YUV420P", YT, YUV420P},
        {"NV12Tile_to_RGB565", NV12Tile, RGB565},
        {"SP128M_to_RGB565", SP128M, RGB565},
        {"NV12Tile_to_RGB565_random_table", NV12Tile, RGB565, true},
        {"SP128M_to_RGB565_random_table", SP128M, RGB565, true},
    };
    return kRoutes;
}

Frame makeFrame(const Route& route, int width, int height) {
    const size_t W = width, H = height;
    const size_t luma = W * H;
    // Odd sizes round down here: 5 x 5 counts 2 * 2 * 2 = 8 chroma bytes.
    const size_t chroma = (H / 2) * (W / 2) * 2;
    // The padded layouts: SP128M rows and planes, YVU420P's 16-byte chroma
    // stride, YT's aligned chroma plane and rows.
    const size_t sp128m = roundUp(W, 128) * (roundUp(H, 32) + roundUp((H + 1) / 2, 16));
    // Two chroma planes of H / 2 rows make H rows together; at W = 100 each 50-byte row takes 64.
    const size_t planar = luma + roundUp(W / 2, 16) * H;
    Frame f;
    size_t sourceSize = planar;
    size_t destinationSize = planar;
    f.bytesRead = luma + chroma;
    f.bytesWritten = luma + chroma;
    f.src = record(route.from, W, H, W, H);
    f.dst = record(route.to, W, H, W, H);
    if (route.from == NV12Tile) {
        // A decoder's buffer: whole tile rows, chroma after the luma tiles.
        const size_t w = roundUp(W, 128), h = roundUp(H, 32);
        f.src.width = w;
        f.src.height = h;
        // For 1280 x 720, w * h is 1280 * 736 = 942080, already a multiple of 8192, and chroma
        // adds 1280 * 384 = 491520.
        sourceSize = roundUp(w * h, 8192) + w * roundUp((H + 1) / 2, 32);
    } else if (route.from == SP128M) {
        sourceSize = sp128m;
    } else if (route.from == YT) {
        sourceSize = roundUp(luma, 4096) + roundUp(W & ~size_t{1}, 64) * (H / 2);
    }
    if (route.to == RGB565) {
        destinationSize = 2 * luma;
        f.bytesWritten = 2 * luma;
    }
    if (route.to == SP128M) {
        // Margins and pad rows are written too.
        destinationSize = sp128m;
        f.bytesWritten = sp128m;
    }
    f.source = noise(sourceSize);
    f.destination.assign(destinationSize, 0);
    // Taken only once the vectors have their final size. Moving the Frame keeps these pointers
    // good, but a copy's records would still point into the original.
    f.src.buffer = f.source.data();
    f.dst.buffer = f.destination.data();
    return f;
}

unsigned char* clampTable() {
    static unsigned char table[kQuillonClipTableEntries];
    static unsigned char* const entry0 = quillonFillClipTable(table);
    return entry0;
}

unsigned char* randomTable() {
    static std::vector<uint8_t> table = noise(kQuillonClipTableEntries);
    // The lowest index is negative, so subtracting it moves forward: with -277, entry 0 is byte
    // 277.
    return table.data() - kQuillonClipTableLowest;
}

unsigned char* tableFor(const Route& route) {
    return route.randomTable ? randomTable() : clampTable();
}

}  // namespace qbench
