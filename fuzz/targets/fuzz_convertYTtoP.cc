// YT to packed YUV420P.
#include "fuzz_support.h"

// The usual formats are YT and YUV420P; the lambda accepts a clamp table only because FrameWith
// requires one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qfuzz::runFrameTarget(
        data, size, qtest::Route::kYTtoP, YT, YUV420P,
        [](const quillon::Kernels& k, const ColorConvertParams& s, const ColorConvertParams& d,
           unsigned char* table) { (void)table; return quillon::convertYTtoPWith(k, s, d); },
        convertYTtoP);
}
