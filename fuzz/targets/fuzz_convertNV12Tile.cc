// A tiled frame to a packed RGB565 picture.
#include "fuzz_support.h"

// Runs mostly tiled to RGB565 requests at each kernel table and through the exported call; the
// lambda forwards the clamp table.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qfuzz::runFrameTarget(
        data, size, qtest::Route::kNV12TileToRGB, NV12Tile, RGB565,
        [](const quillon::Kernels& k, const ColorConvertParams& s, const ColorConvertParams& d,
           unsigned char* table) { return quillon::convertNV12TileWith(k, s, d, table); },
        convertNV12Tile);
}
