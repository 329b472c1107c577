// Planar to packed SP.
#include "fuzz_support.h"

// The lambda drops the clamp table, which convertPtoSPWith does not take, but keeps the parameter
// to match FrameWith.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qfuzz::runFrameTarget(
        data, size, qtest::Route::kPtoSP, YUV420P, SP,
        [](const quillon::Kernels& k, const ColorConvertParams& s, const ColorConvertParams& d,
           unsigned char* table) { (void)table; return quillon::convertPtoSPWith(k, s, d); },
        convertPtoSP);
}
