// SP128M into the top-left of a planar picture.
#include "fuzz_support.h"

// Mostly asks for SP128M to YVU420P, comparing the exported call with convertSP128MtoPWith, which
// has no use for a clamp table.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qfuzz::runFrameTarget(
        data, size, qtest::Route::kSP128MtoP, SP128M, YVU420P,
        [](const quillon::Kernels& k, const ColorConvertParams& s, const ColorConvertParams& d,
           unsigned char* table) { (void)table; return quillon::convertSP128MtoPWith(k, s, d); },
        convertSP128MtoP);
}
