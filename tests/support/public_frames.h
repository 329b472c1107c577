// Frames of the public frame API (quillon/frame.h) as the tests and the
// fuzz target see them, written from the header's description: the bytes
// each plane needs, whether a request must be served, frames with each plane
// in a guarded buffer of its own, and the same frame as the core's view, so
// that the core can convert it as the reference.
#ifndef QUILLON_TESTS_SUPPORT_PUBLIC_FRAMES_H
#define QUILLON_TESTS_SUPPORT_PUBLIC_FRAMES_H

#include <stdint.h>

#include <memory>
#include <vector>

#include "frame/frame_view.h"
#include "quillon/frame.h"
#include "support/guarded_buffer.h"

namespace qtest {

// Every layout, first to last.
constexpr int32_t kFirstLayout = QUILLON_LAYOUT_NV12;
constexpr int32_t kLastLayout = QUILLON_LAYOUT_BGR565;

const char* layoutName(int32_t layout);
bool isTiledLayout(int32_t layout);
// RGB565 and the layouts after it: one plane of pixels of this many bytes
// (0 for the YCbCr layouts).
bool isRgbLayout(int32_t layout);
int pixelBytesOf(int32_t layout);
int planeCountOf(int32_t layout);
bool isSourceLayout(int32_t layout);
bool isDestinationLayout(int32_t layout);

// The tile of a tiled layout's plane: width in bytes, rows, and whether it
// is the 64 x 32 Z order.
struct Tile {
    int64_t width, rows;
    bool zOrder;
};
Tile tileOf(int32_t layout, int plane);

// The rows a band of this source layout starts and ends on (from the
// plane's first stored row).
int64_t bandStepOf(int32_t layout);
// The same for a request: 4 rows at least for an interlaced source to RGB.
int64_t bandStepOf(const QuillonFrame& src, const QuillonFrame& dst);

// The part of a plane the picture covers: from byte x of row y, `width`
// bytes of each of `rows` rows.
struct Covered {
    int64_t x, width, y, rows;
};
Covered coveredOf(const QuillonFrame& f, int plane);

// The bytes from a plane's data that a request may touch: a tiled plane's
// stride x rows, a linear plane's bytes up to the last the picture needs.
// Only meaningful for a frame whose planes are served.
int64_t planeBytes(const QuillonFrame& f, int plane);

// Whether the API must serve the request: every rule of the header, in 64
// bits, except overlaps. first and rows are the band (0 and the height for
// a whole frame).
bool mustServe(const QuillonFrame& src, const QuillonFrame& dst, int64_t first, int64_t rows);

// The frame as the core's view, for converting it with the core.
quillon::SourceFrame coreSource(const QuillonFrame& f);
quillon::DestFrame coreDest(const QuillonFrame& f);

// A frame whose planes each lie in a guarded buffer of their own: the last
// byte the picture needs right before an inaccessible page, or `slack`
// bytes before it so that the plane starts at the wanted offset in a cache
// line.
struct OwnedFrame {
    QuillonFrame frame{};
    std::vector<std::unique_ptr<GuardedBuffer>> planes;
    // Every plane's bytes, one after the other.
    std::vector<uint8_t> bytes() const;
};

// Where each plane should start in a 64-byte line: -1 for anywhere (its
// end against the guard page).
struct Alignment {
    int lineOffset[3] = {-1, -1, -1};
};

// Gives each plane of `frame` (strides and rows set, data ignored) a
// guarded buffer, filled from `seed` (0: all `fill`).
OwnedFrame allocate(const QuillonFrame& frame, const Alignment& at, uint32_t seed, uint8_t fill);

}  // namespace qtest

#endif  // QUILLON_TESTS_SUPPORT_PUBLIC_FRAMES_H
