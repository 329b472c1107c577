// The public layouts as the core's frame formats, and what each plane of a
// frame must hold.
#ifndef QUILLON_API_FRAME_LAYOUTS_H
#define QUILLON_API_FRAME_LAYOUTS_H

#include <stdint.h>

#include "frame/frame_view.h"
#include "quillon/frame.h"

namespace quillon {

// The core's format for a public layout; false for none or an unknown value.
inline bool formatOf(int32_t layout, FrameFormat* out) {
    switch (layout) {
        case QUILLON_LAYOUT_NV12:
            *out = FrameFormat::kNV12;
            return true;
        case QUILLON_LAYOUT_NV21:
            *out = FrameFormat::kNV21;
            return true;
        case QUILLON_LAYOUT_I420:
            *out = FrameFormat::kI420;
            return true;
        case QUILLON_LAYOUT_YV12:
            *out = FrameFormat::kYV12;
            return true;
        case QUILLON_LAYOUT_NV12_64Z32:
            *out = FrameFormat::kNV12Tiled;
            return true;
        case QUILLON_LAYOUT_NV12_16L32S:
            *out = FrameFormat::kNV12_16L32S;
            return true;
        case QUILLON_LAYOUT_NV12_4L4:
            *out = FrameFormat::kNV12_4L4;
            return true;
        case QUILLON_LAYOUT_NV12_32L32:
            *out = FrameFormat::kNV12_32L32;
            return true;
        case QUILLON_LAYOUT_NV12_8L128:
            *out = FrameFormat::kNV12_8L128;
            return true;
        case QUILLON_LAYOUT_NV12_16L16:
            *out = FrameFormat::kNV12_16L16;
            return true;
        case QUILLON_LAYOUT_RGB565:
            *out = FrameFormat::kRGB16;
            return true;
        case QUILLON_LAYOUT_BGR565:
            *out = FrameFormat::kBGR16;
            return true;
        default:
            break;
    }
    // RGBX to BGR, in the core's order.
    if (layout < QUILLON_LAYOUT_RGBX || layout > QUILLON_LAYOUT_BGR) return false;
    *out = FrameFormat(int32_t(FrameFormat::kRGBx) + (layout - QUILLON_LAYOUT_RGBX));
    return true;
}

inline bool isPlanarFormat(FrameFormat f) {
    return f == FrameFormat::kI420 || f == FrameFormat::kYV12;
}

inline int planeCount(FrameFormat f) { return isRgbFormat(f) ? 1 : isPlanarFormat(f) ? 3 : 2; }

inline bool isSourceFormat(FrameFormat f) { return !isRgbFormat(f); }
inline bool isDestinationFormat(FrameFormat f) { return !isTiledFormat(f); }

inline int64_t pixelBytesOf(FrameFormat f) {
    return f == FrameFormat::kRGB || f == FrameFormat::kBGR       ? 3
           : f == FrameFormat::kRGB16 || f == FrameFormat::kBGR16 ? 2
                                                                  : 4;
}

// The part of a plane a frame's picture covers, in bytes and rows of the
// plane: from byte x of row y, `width` bytes of `rows` rows. Each chroma
// row and sample serves two of the picture's, the last of an odd size
// included.
struct PlaneNeed {
    int64_t x, width, y, rows;
};

inline PlaneNeed planeNeed(FrameFormat f, int plane, const QuillonFrame& frame) {
    const int64_t x = frame.x, y = frame.y, w = frame.width, h = frame.height;
    if (isRgbFormat(f)) return {pixelBytesOf(f) * x, pixelBytesOf(f) * w, y, h};
    if (plane == 0) return {x, w, y, h};
    const int64_t samples = chromaSamplesOf(w), rows = chromaRowsOf(h);
    if (isPlanarFormat(f)) return {x / 2, samples, y / 2, rows};
    return {x, 2 * samples, y / 2, rows};
}

// A refusal's status: the cause, and the frame and plane it concerns
// (QUILLON_FRAME_NONE, plane -1 for none).
inline int refusal(int cause, int frame, int plane) {
    return -((-cause) | frame << 8 | (plane + 1) << 10);
}

}  // namespace quillon

#endif  // QUILLON_API_FRAME_LAYOUTS_H
