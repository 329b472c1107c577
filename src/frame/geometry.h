// Geometry conventions shared by the converters.
#ifndef QUILLON_FRAME_GEOMETRY_H
#define QUILLON_FRAME_GEOMETRY_H

#include <stdint.h>

#include "quillon.h"

namespace quillon {

// Status values of the exported functions.
constexpr int kDone = 0;
constexpr int kRefused = -1;

// Every size, product and byte extent a converter forms must stay below this,
// so that the 32-bit arithmetic of the frame layouts is exact.
constexpr int64_t kExtentLimit = int64_t{1} << 31;

// Geometry fields are 64-bit, but the layouts are defined on their low 32 bits
// read as a signed value.
inline int32_t low32(uint64_t field) { return static_cast<int32_t>(static_cast<uint32_t>(field)); }

// A record's four size fields as the layouts read them.
struct Sizes {
    int64_t width, height, cropWidth, cropHeight;
    bool anyNegative() const { return width < 0 || height < 0 || cropWidth < 0 || cropHeight < 0; }
};

inline Sizes sizes(const ColorConvertParams& p) {
    return {low32(p.width), low32(p.height), low32(p.cropWidth), low32(p.cropHeight)};
}

inline bool isPowerOfTwo(int64_t p) { return p >= 1 && (p & (p - 1)) == 0; }

// v rounded up to a multiple of the power of two p; 0 stays 0. Done in 64 bits
// so that a value near the limit is caught by the extent check rather than
// wrapping.
inline int64_t roundUp(int64_t v, int64_t p) { return (v + p - 1) & -p; }

inline bool withinLimit(int64_t extent) { return extent >= 0 && extent < kExtentLimit; }

}  // namespace quillon

#endif  // QUILLON_FRAME_GEOMETRY_H
