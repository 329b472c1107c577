// Every pair of codes through convert, routed as its table says.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qfuzz::runFrameTarget(
        data, size, qtest::Route::kNone, -1, -1,
        [](const quillon::Kernels& k, const ColorConvertParams& s, const ColorConvertParams& d,
           unsigned char* table) { return quillon::convertWith(k, s, d, table); },
        convert);
}
