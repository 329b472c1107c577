// Planar to SP128M, margins and pad rows included.
#include "fuzz_support.h"

// Mostly asks for YVU420P to SP128M, so that inputs tend to pass the format check; the clamp table
// goes unused.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qfuzz::runFrameTarget(
        data, size, qtest::Route::kPtoSP128M, YVU420P, SP128M,
        [](const quillon::Kernels& k, const ColorConvertParams& s, const ColorConvertParams& d,
           unsigned char* table) { (void)table; return quillon::convertPtoSP128MWith(k, s, d); },
        convertPtoSP128M);
}
