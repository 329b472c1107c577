// Reading the frame records of the exported functions.
#ifndef QUILLON_DISPATCH_RECORDS_H
#define QUILLON_DISPATCH_RECORDS_H

#include <stdint.h>

#include "quillon.h"

namespace quillon {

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

// Whether a request that touches bytes (an empty frame touches none, and may
// come without buffers) is missing one of them.
inline bool missingBuffer(const ColorConvertParams& src, const ColorConvertParams& dst) {
    return src.buffer == nullptr || dst.buffer == nullptr;
}

}  // namespace quillon

#endif  // QUILLON_DISPATCH_RECORDS_H
