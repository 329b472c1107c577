// Status values and the arithmetic of sizes and extents shared by every layer.
#ifndef QUILLON_FRAME_GEOMETRY_H
#define QUILLON_FRAME_GEOMETRY_H

#include <stdint.h>

namespace quillon {

// Status values of the exported functions.
constexpr int kDone = 0;
constexpr int kRefused = -1;

// Every size, product and byte extent a converter forms must stay below this,
// so that the 32-bit arithmetic of the frame layouts is exact.
constexpr int64_t kExtentLimit = int64_t{1} << 31;

inline bool isPowerOfTwo(int64_t p) { return p >= 1 && (p & (p - 1)) == 0; }

// v rounded up to a multiple of the power of two p; 0 stays 0. Done in 64 bits
// so that a value near the limit is caught by the extent check rather than
// wrapping.
inline int64_t roundUp(int64_t v, int64_t p) { return (v + p - 1) & -p; }

inline bool withinLimit(int64_t extent) { return extent >= 0 && extent < kExtentLimit; }

}  // namespace quillon

#endif  // QUILLON_FRAME_GEOMETRY_H
