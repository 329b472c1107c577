/*
 * Answers the tests' questions about a frame from one table of layouts. The lookups read a table
 * row, coveredOf turns picture coordinates into bytes and rows of one plane, and planeBytes and
 * planeOk build on that. mustServe joins these checks for a whole request, while allocate sizes
 * each guarded buffer with planeBytes. The core views are translated field by field without any
 * checking, so they expect a frame whose layout and colour are known values.
 */
#include "support/public_frames.h"

#include <string.h>

#include "support/tiler.h"

namespace qtest {

namespace {

constexpr int64_t kLimit = int64_t{1} << 31;

// A nonzero luma.width marks a tiled layout and a nonzero pixelBytes an RGB one; the lookups below
// test nothing else, so a new row must keep both true to its kind.
struct LayoutRow {
    int32_t layout;
    const char* name;
    int planes;
    Tile luma, chroma;  // width 0: linear
    int pixelBytes;     // RGB; 0 for YCbCr
};

// The header's table of layouts.
constexpr LayoutRow kLayouts[] = {
    {QUILLON_LAYOUT_NV12, "NV12", 2, {}, {}, 0},
    {QUILLON_LAYOUT_NV21, "NV21", 2, {}, {}, 0},
    {QUILLON_LAYOUT_I420, "I420", 3, {}, {}, 0},
    {QUILLON_LAYOUT_YV12, "YV12", 3, {}, {}, 0},
    {QUILLON_LAYOUT_NV12_64Z32, "NV12_64Z32", 2, {64, 32, true}, {64, 32, true}, 0},
    {QUILLON_LAYOUT_NV12_16L32S, "NV12_16L32S", 2, {16, 32, false}, {16, 16, false}, 0},
    {QUILLON_LAYOUT_NV12_4L4, "NV12_4L4", 2, {4, 4, false}, {4, 4, false}, 0},
    {QUILLON_LAYOUT_NV12_32L32, "NV12_32L32", 2, {32, 32, false}, {32, 32, false}, 0},
    {QUILLON_LAYOUT_NV12_8L128, "NV12_8L128", 2, {8, 128, false}, {8, 128, false}, 0},
    {QUILLON_LAYOUT_NV12_16L16, "NV12_16L16", 2, {16, 16, false}, {16, 16, false}, 0},
    {QUILLON_LAYOUT_RGB565, "RGB565", 1, {}, {}, 2},
    {QUILLON_LAYOUT_RGBX, "RGBX", 1, {}, {}, 4},
    {QUILLON_LAYOUT_BGRX, "BGRX", 1, {}, {}, 4},
    {QUILLON_LAYOUT_XRGB, "XRGB", 1, {}, {}, 4},
    {QUILLON_LAYOUT_XBGR, "XBGR", 1, {}, {}, 4},
    {QUILLON_LAYOUT_RGBA, "RGBA", 1, {}, {}, 4},
    {QUILLON_LAYOUT_BGRA, "BGRA", 1, {}, {}, 4},
    {QUILLON_LAYOUT_ARGB, "ARGB", 1, {}, {}, 4},
    {QUILLON_LAYOUT_ABGR, "ABGR", 1, {}, {}, 4},
    {QUILLON_LAYOUT_RGB, "RGB", 1, {}, {}, 3},
    {QUILLON_LAYOUT_BGR, "BGR", 1, {}, {}, 3},
    {QUILLON_LAYOUT_BGR565, "BGR565", 1, {}, {}, 2},
};

// Gives null for a number that is not in the table, which is how mustServe refuses unknown
// layouts.
const LayoutRow* rowOf(int32_t layout) {
    for (const LayoutRow& r : kLayouts)
        if (r.layout == layout) return &r;
    return nullptr;
}

bool isPlanar(int32_t layout) {
    return layout == QUILLON_LAYOUT_I420 || layout == QUILLON_LAYOUT_YV12;
}

bool knownColour(const QuillonFrame& f) {
    return f.matrix >= 0 && f.matrix <= 2 && f.range >= 0 && f.range <= 1;
}

// An empty picture passes here. Offsets must be even because a chroma sample spans two pixels each
// way, and the rule holds for RGB frames too.
bool frameFieldsOk(const QuillonFrame& f) {
    return rowOf(f.layout) != nullptr && (f.flags & ~uint32_t{QUILLON_FLAG_INTERLACED}) == 0 &&
           knownColour(f) && f.width >= 0 && f.height >= 0 && f.x >= 0 && f.y >= 0 &&
           f.x % 2 == 0 && f.y % 2 == 0;
}

// The fields are told apart only where colour changes.
bool fieldsApart(const QuillonFrame& src, const QuillonFrame& dst) {
    return (src.flags & QUILLON_FLAG_INTERLACED) != 0 && isRgbLayout(dst.layout);
}

bool planeOk(const QuillonFrame& f, int i) {
    const QuillonPlane& p = f.plane[i];
    const Covered c = coveredOf(f, i);
    if (p.data == nullptr) return false;
    if (isTiledLayout(f.layout)) {
        const Tile t = tileOf(f.layout, i);
        if (p.stride <= 0 || p.stride % t.width != 0) return false;
        // Z order stores tile columns in pairs, so a stride of 128 passes and one of 192, three
        // tiles, does not.
        if (t.zOrder && p.stride / t.width % 2 != 0) return false;
        if (p.rows <= 0 || p.rows % t.rows != 0) return false;
        // With 64 x 32 tiles, 1024 across and 1024 down make exactly 2^31 bytes: (2^31 - 1) / 2048
        // is 1048575, divided by 1024 is 1023, and 1024 exceeds it.
        const int64_t across = p.stride / t.width, down = p.rows / t.rows;
        // across x down x tile bytes below 2^31, without forming it.
        if (across > (kLimit - 1) / (t.width * t.rows) / down) return false;
        return p.stride >= c.x + c.width && p.rows >= c.y + c.rows;
    }
    if (p.stride <= 0 || p.stride < c.x + c.width || p.stride >= kLimit) return false;
    // For a linear plane rows may be 0, which skips the comparison with the picture; a tiled plane
    // needs a positive count.
    if (p.rows < 0 || (p.rows > 0 && p.rows < c.y + c.rows)) return false;
    return (c.y + c.rows - 1) * p.stride + c.x + c.width < kLimit;
}

}  // namespace

const char* layoutName(int32_t layout) {
    const LayoutRow* r = rowOf(layout);
    return r != nullptr ? r->name : "unknown";
}

bool isTiledLayout(int32_t layout) {
    const LayoutRow* r = rowOf(layout);
    return r != nullptr && r->luma.width != 0;
}

int planeCountOf(int32_t layout) {
    const LayoutRow* r = rowOf(layout);
    return r != nullptr ? r->planes : 0;
}

bool isRgbLayout(int32_t layout) { return pixelBytesOf(layout) != 0; }

int pixelBytesOf(int32_t layout) {
    const LayoutRow* r = rowOf(layout);
    return r != nullptr ? r->pixelBytes : 0;
}

bool isSourceLayout(int32_t layout) { return rowOf(layout) != nullptr && !isRgbLayout(layout); }

bool isDestinationLayout(int32_t layout) {
    return rowOf(layout) != nullptr && !isTiledLayout(layout);
}

// Only for layouts in the table, since the row is used unchecked. A linear layout gives width 0,
// so ask isTiledLayout before dividing by it.
Tile tileOf(int32_t layout, int plane) {
    const LayoutRow* r = rowOf(layout);
    return plane == 0 ? r->luma : r->chroma;
}

// Linear rows come in twos because one chroma row serves two luma rows. Z order joins tile rows in
// pairs, so NV12_64Z32 steps by 64 and not 32.
int64_t bandStepOf(int32_t layout) {
    if (!isTiledLayout(layout)) return 2;
    const Tile t = tileOf(layout, 0);
    return t.zOrder ? 2 * t.rows : t.rows;
}

int64_t bandStepOf(const QuillonFrame& src, const QuillonFrame& dst) {
    const int64_t step = bandStepOf(src.layout);
    // The fields alternate row by row and each needs whole pairs of its own rows, so a step of 2
    // becomes 4; the tiled steps are 4 or more already.
    return fieldsApart(src, dst) && step < 4 ? 4 : step;
}

Covered coveredOf(const QuillonFrame& f, int plane) {
    const int64_t x = f.x, y = f.y, w = f.width, h = f.height;
    if (isRgbLayout(f.layout)) {
        const int64_t bytes = pixelBytesOf(f.layout);
        return {bytes * x, bytes * w, y, h};
    }
    if (plane == 0) return {x, w, y, h};
    // Odd sizes round up: a 5 x 3 picture has 3 samples in 2 chroma rows, which is 3 bytes a row
    // in I420 and 6 in NV12, where Cb and Cr share the row.
    const int64_t samples = (w + 1) / 2, rows = (h + 1) / 2;
    if (isPlanar(f.layout)) return {x / 2, samples, y / 2, rows};
    return {x, 2 * samples, y / 2, rows};
}

int64_t planeBytes(const QuillonFrame& f, int plane) {
    const QuillonPlane& p = f.plane[plane];
    if (isTiledLayout(f.layout)) return p.stride * p.rows;
    const Covered c = coveredOf(f, plane);
    if (c.rows == 0 || c.width == 0) return 0;
    // The last row counts only up to the picture's edge: stride 100, width 64 and 10 rows from 0,
    // 0 need 9 * 100 + 64 = 964 bytes.
    return (c.y + c.rows - 1) * p.stride + c.x + c.width;
}

bool mustServe(const QuillonFrame& src, const QuillonFrame& dst, int64_t first, int64_t rows) {
    if (!frameFieldsOk(src) || !frameFieldsOk(dst)) return false;
    if (!isSourceLayout(src.layout) || !isDestinationLayout(dst.layout)) return false;
    if (src.width != dst.width || src.height != dst.height) return false;
    if (fieldsApart(src, dst) && src.y % 4 != 0) return false;
    const int64_t end = first + rows, h = src.height, step = bandStepOf(src, dst);
    if (first < 0 || rows < 0 || end > h) return false;
    // Band edges are counted from the plane's first stored row, hence src.y. With a step of 32, y
    // 2 and height 100, a band may end at 30, 62, 94 or 100; the picture's own top and bottom need
    // no alignment.
    if ((src.y + first) % step != 0 && first != 0) return false;
    if ((src.y + end) % step != 0 && end != h) return false;
    // Must come before the plane checks: an empty picture is served whatever its planes hold, null
    // data included.
    if (src.width == 0 || src.height == 0) return true;
    for (int i = 0; i < planeCountOf(src.layout); ++i)
        if (!planeOk(src, i)) return false;
    for (int i = 0; i < planeCountOf(dst.layout); ++i)
        if (!planeOk(dst, i)) return false;
    return true;
}

namespace {

// The default stands for BGR565, so an unknown number would come out as BGR16 too.
quillon::FrameFormat formatOf(int32_t layout) {
    switch (layout) {
        case QUILLON_LAYOUT_NV12:
            return quillon::FrameFormat::kNV12;
        case QUILLON_LAYOUT_NV21:
            return quillon::FrameFormat::kNV21;
        case QUILLON_LAYOUT_I420:
            return quillon::FrameFormat::kI420;
        case QUILLON_LAYOUT_YV12:
            return quillon::FrameFormat::kYV12;
        case QUILLON_LAYOUT_NV12_64Z32:
            return quillon::FrameFormat::kNV12Tiled;
        case QUILLON_LAYOUT_NV12_16L32S:
            return quillon::FrameFormat::kNV12_16L32S;
        case QUILLON_LAYOUT_NV12_4L4:
            return quillon::FrameFormat::kNV12_4L4;
        case QUILLON_LAYOUT_NV12_32L32:
            return quillon::FrameFormat::kNV12_32L32;
        case QUILLON_LAYOUT_NV12_8L128:
            return quillon::FrameFormat::kNV12_8L128;
        case QUILLON_LAYOUT_NV12_16L16:
            return quillon::FrameFormat::kNV12_16L16;
        case QUILLON_LAYOUT_RGB565:
            return quillon::FrameFormat::kRGB16;
        case QUILLON_LAYOUT_RGBX:
            return quillon::FrameFormat::kRGBx;
        case QUILLON_LAYOUT_BGRX:
            return quillon::FrameFormat::kBGRx;
        case QUILLON_LAYOUT_XRGB:
            return quillon::FrameFormat::kxRGB;
        case QUILLON_LAYOUT_XBGR:
            return quillon::FrameFormat::kxBGR;
        case QUILLON_LAYOUT_RGBA:
            return quillon::FrameFormat::kRGBA;
        case QUILLON_LAYOUT_BGRA:
            return quillon::FrameFormat::kBGRA;
        case QUILLON_LAYOUT_ARGB:
            return quillon::FrameFormat::kARGB;
        case QUILLON_LAYOUT_ABGR:
            return quillon::FrameFormat::kABGR;
        case QUILLON_LAYOUT_RGB:
            return quillon::FrameFormat::kRGB;
        case QUILLON_LAYOUT_BGR:
            return quillon::FrameFormat::kBGR;
        default:
            return quillon::FrameFormat::kBGR16;
    }
}

quillon::YcbcrMatrix matrixOf(int32_t m) {
    return m == QUILLON_MATRIX_BT709    ? quillon::YcbcrMatrix::kBT709
           : m == QUILLON_MATRIX_BT2020 ? quillon::YcbcrMatrix::kBT2020
                                        : quillon::YcbcrMatrix::kBT601;
}

template <typename View, typename Byte>
View coreView(const QuillonFrame& f) {
    View v;
    v.format = formatOf(f.layout);
    v.width = f.width;
    v.height = f.height;
    v.x = f.x;
    v.y = f.y;
    v.matrix = matrixOf(f.matrix);
    v.range =
        f.range == QUILLON_RANGE_FULL ? quillon::YcbcrRange::kFull : quillon::YcbcrRange::kLimited;
    // The core reads it only for RGB destinations, as the header says.
    v.interlaced = (f.flags & QUILLON_FLAG_INTERLACED) != 0;
    for (int i = 0; i < planeCountOf(f.layout); ++i) {
        const QuillonPlane& p = f.plane[i];
        v.plane[i].data = static_cast<Byte*>(p.data);
        v.plane[i].stride = p.stride;
        // The core counts tiles where the public frame counts bytes and rows: stride 256 and 96
        // rows of 64 x 32 tiles become 4 by 3.
        if (isTiledLayout(f.layout)) {
            const Tile t = tileOf(f.layout, i);
            v.plane[i].tilesPerRow = int32_t(p.stride / t.width);
            v.plane[i].tileRows = int32_t(p.rows / t.rows);
        }
    }
    return v;
}

}  // namespace

quillon::SourceFrame coreSource(const QuillonFrame& f) {
    return coreView<quillon::SourceFrame, const uint8_t>(f);
}

quillon::DestFrame coreDest(const QuillonFrame& f) {
    return coreView<quillon::DestFrame, uint8_t>(f);
}

// Takes whole buffers, so the slack after a plane is included and a stray write there shows in a
// comparison.
std::vector<uint8_t> OwnedFrame::bytes() const {
    std::vector<uint8_t> out;
    for (const auto& p : planes) {
        const std::vector<uint8_t> b = p->bytes();
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

OwnedFrame allocate(const QuillonFrame& frame, const Alignment& at, uint32_t seed, uint8_t fill) {
    OwnedFrame out;
    out.frame = frame;
    for (int i = 0; i < planeCountOf(frame.layout); ++i) {
        const size_t need = size_t(planeBytes(frame, i));
        // The buffer starts page end - size: slack after the plane moves
        // its start to the wanted offset in a line.
        size_t slack = 0;
        // For offset 16 and 100 bytes, slack is (48 + 4096 - 36) % 64 = 12; the buffer then starts
        // 112 bytes before the page end, which is 16 into a line. The 4096 keeps the subtraction
        // from going below zero.
        if (at.lineOffset[i] >= 0) {
            slack = (size_t(64 - at.lineOffset[i]) + 64 * 64 - need % 64) % 64;
        }
        auto buffer = std::make_unique<GuardedBuffer>(need + slack, fill);
        // The seed moves on by one for each plane so that the planes hold different bytes; the
        // slack is randomized too.
        if (seed != 0) {
            const std::vector<uint8_t> random = randomBytes(need + slack, seed + uint32_t(i));
            if (!random.empty()) memcpy(buffer->data(), random.data(), random.size());
        }
        // The buffer lives on the heap behind a unique_ptr, so this pointer stays good when the
        // OwnedFrame is moved, and ends with it.
        out.frame.plane[i].data = buffer->data();
        out.planes.push_back(std::move(buffer));
    }
    return out;
}

}  // namespace qtest
