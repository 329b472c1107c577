/*
 * Copies one row portably through memcpy.
 */
#include "repack/row_copy.h"

#include <string.h>

namespace quillon {

void copyRow_scalar(const uint8_t* src, uint8_t* dst, int n) {
    // Cast to size_t, a negative n would be huge.
    if (n > 0) memcpy(dst, src, static_cast<size_t>(n));
}

}  // namespace quillon
