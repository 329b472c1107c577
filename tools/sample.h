// The built-in test picture: 75% colour bars over the top two thirds, a luma
// ramp below, and a red square on the ramp that moves with the frame number.
#ifndef QUILLON_TOOLS_SAMPLE_H
#define QUILLON_TOOLS_SAMPLE_H

#include <stdint.h>

#include "layouts.h"

namespace tool {

struct Ycc {
    uint8_t y, cb, cr;
};

// The colour of pixel (x, y) of frame `frame` of a picture of this size.
Ycc samplePixel(Size picture, int64_t frame, int64_t x, int64_t y);

// Lays frame `frame` of the sample out in a YCbCr layout; bytes outside the
// picture are left as they are.
void drawSample(const FrameShape& shape, int64_t frame, uint8_t* out);

}  // namespace tool

#endif  // QUILLON_TOOLS_SAMPLE_H
