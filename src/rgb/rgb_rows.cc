/*
 * Converts pixel by pixel with the rule's own integers, giving the table its starting kernels and
 * the NEON kernels their row ends.
 */
#include "rgb/rgb_rows.h"

namespace quillon {

template <RgbLayout kLayout>
void ycbcrToRgbBlock_scalar(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                            ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t count,
                            size_t rows, const RgbCoefficients& c) {
    constexpr size_t kBytes = bytesPerPixelOf(kLayout);
    for (size_t i = 0; i < rows; ++i) {
        const uint8_t* y = luma + static_cast<ptrdiff_t>(i) * lumaStride;
        const uint8_t* p = pairs + static_cast<ptrdiff_t>(i / 2) * pairsStride;
        uint8_t* out = dst + static_cast<ptrdiff_t>(i) * dstStride;
        for (size_t x = 0; x < count; ++x) {
            // Pixels 4 and 5 both read bytes 4 and 5, so an odd count still needs its last pair
            // whole.
            putRgb<kLayout>(out + kBytes * x, ycbcrToRgb(y[x], p[x / 2 * 2], p[x / 2 * 2 + 1], c));
        }
    }
}

// The template's body is visible only here, so other files link against these instances.
QUILLON_INSTANTIATE_RGB_BLOCKS(ycbcrToRgbBlock_scalar);

}  // namespace quillon
