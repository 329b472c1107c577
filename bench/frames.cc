#include "frames.h"

#include <random>

namespace qbench {

namespace {

size_t roundUp(size_t v, size_t p) { return (v + p - 1) / p * p; }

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
    };
    return kRoutes;
}

Frame makeFrame(const Route& route, int width, int height) {
    const size_t W = width, H = height;
    const size_t luma = W * H;
    const size_t chroma = (H / 2) * (W / 2) * 2;
    Frame f;
    size_t sourceSize = luma + chroma;
    size_t destinationSize = luma + chroma;
    f.src = record(route.from, W, H, W, H);
    f.dst = record(route.to, W, H, W, H);
    if (route.from == NV12Tile) {
        // A decoder's buffer: whole tile rows, chroma after the luma tiles.
        const size_t w = roundUp(W, 128), h = roundUp(H, 32);
        f.src.width = w;
        f.src.height = h;
        sourceSize = roundUp(w * h, 8192) + w * roundUp((H + 1) / 2, 32);
    }
    f.source = noise(sourceSize);
    f.destination.assign(destinationSize, 0);
    f.src.buffer = f.source.data();
    f.dst.buffer = f.destination.data();
    f.bytesRead = luma + chroma;
    f.bytesWritten = luma + chroma;
    return f;
}

const unsigned char* clampTable() {
    static const std::vector<unsigned char> kTable = [] {
        std::vector<unsigned char> t(812);
        for (int i = -277; i <= 534; ++i) t[i + 277] = i < 0 ? 0 : i > 255 ? 255 : i;
        return t;
    }();
    return kTable.data();
}

}  // namespace qbench
