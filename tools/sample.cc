#include "sample.h"

#include <string.h>

namespace tool {

namespace {

// White, yellow, cyan, green, magenta, red, blue, black at 75%.
constexpr Ycc kBars[8] = {{180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
                          {84, 184, 198},  {65, 100, 212}, {35, 212, 114}, {16, 128, 128}};
constexpr Ycc kMarker = {81, 90, 240};

}  // namespace

Ycc samplePixel(Size picture, int64_t frame, int64_t x, int64_t y) {
    const int64_t barsEnd = picture.height * 2 / 3;
    if (y < barsEnd) return kBars[x * 8 / picture.width];
    // The marker fills the ramp's height; its side and steps are even so that
    // it covers whole chroma pairs.
    const int64_t side = (picture.height - barsEnd) & ~int64_t{1};
    const int64_t travel = picture.width - side;
    if (side > 0 && travel > 0) {
        const int64_t left = (frame * 16) % travel & ~int64_t{1};
        if (x >= left && x < left + side && y >= picture.height - side) return kMarker;
    }
    const int64_t span = picture.width > 1 ? picture.width - 1 : 1;
    return {static_cast<uint8_t>(16 + x * 219 / span), 128, 128};
}

void drawSample(const FrameShape& shape, int64_t frame, uint8_t* out) {
    const Layout layout = layoutOf(shape);
    const Size pic = shape.picture;
    // A chroma sample for every two columns and rows, the last of an odd
    // size included.
    const int64_t cw = (pic.width + 1) / 2, ch = (pic.height + 1) / 2;
    auto chroma = [&](int64_t cx, int64_t cy) { return samplePixel(pic, frame, 2 * cx, 2 * cy); };

    if (isTiled(shape.layout)) {
        // Each plane is laid out tile by tile; a chroma tile holds pairs.
        auto put = [&](const Plane& plane, int64_t x, int64_t y, uint8_t v) {
            const Tiles& t = plane.tiles;
            out[plane.offset + tileStart(t, x / t.width, y / t.rows) + t.width * (y % t.rows) + x % t.width] = v;
        };
        for (int64_t y = 0; y < pic.height; ++y) {
            for (int64_t x = 0; x < pic.width; ++x) {
                put(layout.planes[0], x, y, samplePixel(pic, frame, x, y).y);
            }
        }
        for (int64_t y = 0; y < ch; ++y) {
            for (int64_t x = 0; x < cw; ++x) {
                const Ycc c = chroma(x, y);
                put(layout.planes[1], 2 * x, y, c.cb);
                put(layout.planes[1], 2 * x + 1, y, c.cr);
            }
        }
        return;
    }

    const Plane& luma = layout.planes[0];
    for (int64_t y = 0; y < pic.height; ++y) {
        for (int64_t x = 0; x < pic.width; ++x) {
            out[luma.offset + y * luma.stride + x] = samplePixel(pic, frame, x, y).y;
        }
    }
    for (size_t i = 1; i < layout.planes.size(); ++i) {
        const Plane& p = layout.planes[i];
        const bool pairs = strlen(p.name) == 4;  // CbCr or CrCb
        for (int64_t y = 0; y < ch; ++y) {
            uint8_t* row = out + p.offset + y * p.stride;
            for (int64_t x = 0; x < cw; ++x) {
                const Ycc c = chroma(x, y);
                if (pairs) {
                    const bool cbFirst = p.name[1] == 'b';
                    row[2 * x] = cbFirst ? c.cb : c.cr;
                    row[2 * x + 1] = cbFirst ? c.cr : c.cb;
                } else {
                    row[x] = p.name[1] == 'b' ? c.cb : c.cr;
                }
            }
        }
    }
}

}  // namespace tool
