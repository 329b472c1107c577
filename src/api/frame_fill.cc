// Frames placed in one buffer as GStreamer places them by default
// (gst_video_info_set_format), so that a caller can allocate a frame of any
// layout without working the placement out, and so that the placement
// matches the buffers a GStreamer pipeline hands out.
#include <stdint.h>

#include "api/frame_layouts.h"
#include "frame/frame_view.h"
#include "frame/geometry.h"
#include "quillon/frame.h"

namespace quillon {

namespace {

int64_t divideUp(int64_t v, int64_t d) { return (v + d - 1) / d; }

struct Placed {
    int64_t offset[3];
    int64_t stride[3];
    int64_t rows[3];
    int planes;
    int64_t size;
};

// The planes, each at most `stride` < 2^31 bytes a row for fewer than 2^31
// rows, so that no product below can overflow; false where a plane reaches
// 2^31 bytes, which no conversion would take.
bool place(FrameFormat f, int64_t w, int64_t h, Placed* out) {
    Placed p{};
    p.planes = planeCount(f);
    TileShape luma{}, chroma{};
    if (tileShapesOf(f, &luma, &chroma)) {
        int64_t across = divideUp(w, luma.width);
        // The Z order stores columns of tiles in pairs.
        if (luma.order == TileOrder::kZ64x32) across = roundUp(across, 2);
        // Both planes have tiles of one width, and as many a row.
        p.stride[0] = p.stride[1] = across * luma.width;
        p.rows[0] = divideUp(h, luma.rows) * luma.rows;
        p.rows[1] = divideUp(chromaRowsOf(h), chroma.rows) * chroma.rows;
        // GStreamer sizes the frame as if every chroma tile took a luma
        // tile's bytes: for NV12_16L32S, whose chroma tiles are half the
        // luma's, twice what they hold. The size follows it, so that
        // GStreamer maps such a buffer.
        p.size = p.rows[1] / chroma.rows * across * luma.width * luma.rows;
    } else if (isRgbFormat(f)) {
        p.stride[0] = roundUp(pixelBytesOf(f) * w, 4);
        p.rows[0] = h;
    } else {
        // GStreamer gives the luma plane an even number of rows, and the
        // chroma planes half of them.
        const int64_t rows = roundUp(h, 2);
        p.stride[0] = roundUp(w, 4);
        p.rows[0] = rows;
        p.stride[1] = p.stride[2] = isPlanarFormat(f) ? roundUp(roundUp(w, 2) / 2, 4) : p.stride[0];
        p.rows[1] = p.rows[2] = rows / 2;
    }
    int64_t at = 0;
    for (int i = 0; i < p.planes; ++i) {
        if (!withinLimit(p.stride[i]) || !withinLimit(p.stride[i] * p.rows[i])) return false;
        p.offset[i] = at;
        at += p.stride[i] * p.rows[i];
    }
    // The reserved chroma follows the luma, below 2^32.
    p.size = p.size != 0 ? p.offset[1] + p.size : at;
    *out = p;
    return true;
}

}  // namespace

}  // namespace quillon

extern "C" int quillon_frame_fill(QuillonFrame* frame, QuillonLayout layout, int32_t width,
                                  int32_t height, void* buffer, int64_t* size) {
    using namespace quillon;
    if (frame == nullptr || size == nullptr) {
        return refusal(QUILLON_ERROR_NULL, QUILLON_FRAME_NONE, -1);
    }
    FrameFormat f{};
    if (!formatOf(layout, &f)) return refusal(QUILLON_ERROR_LAYOUT, QUILLON_FRAME_NONE, -1);
    if (width < 0 || height < 0) return refusal(QUILLON_ERROR_SIZE, QUILLON_FRAME_NONE, -1);
    Placed p{};
    if (!place(f, width, height, &p)) {
        return refusal(QUILLON_ERROR_EXTENT, QUILLON_FRAME_NONE, -1);
    }
    QuillonFrame out{};
    out.layout = layout;
    out.width = width;
    out.height = height;
    for (int i = 0; i < p.planes; ++i) {
        out.plane[i].data =
            buffer == nullptr ? nullptr : static_cast<uint8_t*>(buffer) + p.offset[i];
        out.plane[i].stride = p.stride[i];
        out.plane[i].rows = p.rows[i];
    }
    *frame = out;
    *size = p.size;
    return QUILLON_OK;
}
