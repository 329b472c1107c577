// A region of an SP128M frame to a region of an RGB565 picture.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qfuzz::runFrameTarget(
        data, size, qtest::Route::kSP128MtoRGB, SP128M, RGB565,
        [](const quillon::Kernels& k, const ColorConvertParams& s, const ColorConvertParams& d,
           unsigned char* table) { return quillon::convertSP128MtoRGBWith(k, s, d, table); },
        convertSP128MtoRGB);
}
