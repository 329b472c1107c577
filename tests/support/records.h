// Building frame descriptions for tests.
#ifndef QUILLON_TESTS_SUPPORT_RECORDS_H
#define QUILLON_TESTS_SUPPORT_RECORDS_H

#include <stdint.h>

#include "quillon.h"

namespace qtest {

// A record with the given geometry and every other field zero.
inline ColorConvertParams record(int32_t format, uint64_t width, uint64_t height,
                                 uint64_t cropWidth, uint64_t cropHeight, unsigned char* buffer,
                                 int32_t planeAlignment = 1) {
    ColorConvertParams p{};
    p.width = width;
    p.height = height;
    p.cropWidth = cropWidth;
    p.cropHeight = cropHeight;
    p.format = static_cast<ColorConvertFormat>(format);
    p.buffer = buffer;
    p.planeAlignment = planeAlignment;
    return p;
}

// Fills the fields that the converters must not read (and the high halves of
// the size fields, which must be ignored) with noise.
inline ColorConvertParams withNoise(ColorConvertParams p) {
    p.width |= 0x1234567800000000ull;
    p.height |= 0x8765432100000000ull;
    p.cropWidth |= 0xFFFFFFFF00000000ull;
    p.cropHeight |= 0x0000000100000000ull;
    p.cropRight = 0xDEADBEEFull;
    p.cropBottom = 77;
    p.reserved = 0xFEEDFACECAFEBEEFull;
    return p;
}

}  // namespace qtest

#endif  // QUILLON_TESTS_SUPPORT_RECORDS_H
