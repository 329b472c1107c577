// The public frame API over the core's views. The core only says refused,
// so every request is checked here first, cause by cause, in the same terms
// as the core checks it; a refusal by the core after that is a mismatch
// between the two and is reported as one.
#include <stdint.h>

#include "api/frame_layouts.h"
#include "core/convert_frame.h"
#include "frame/frame_view.h"
#include "frame/geometry.h"
#include "quillon/frame.h"

namespace quillon {

namespace {

// The public colour values are the core's.
static_assert(QUILLON_MATRIX_BT601 == int32_t(YcbcrMatrix::kBT601) &&
                  QUILLON_MATRIX_BT709 == int32_t(YcbcrMatrix::kBT709) &&
                  QUILLON_MATRIX_BT2020 == int32_t(YcbcrMatrix::kBT2020),
              "matrices");
static_assert(QUILLON_RANGE_LIMITED == int32_t(YcbcrRange::kLimited) &&
                  QUILLON_RANGE_FULL == int32_t(YcbcrRange::kFull),
              "ranges");

constexpr uint32_t kKnownFlags = QUILLON_FLAG_INTERLACED;

// The byte addresses a plane's checks found, for the overlap checks.
struct Touched {
    uintptr_t first = 0;  // the first byte the picture reads or writes
    uintptr_t end = 0;    // a tiled plane: one past its stored tiles; else 0
    bool used = false;
};

struct Checked {
    FrameFormat format{};
    int planes = 0;
    Touched touched[3];
};

int frameStatus(int cause, int frame) { return refusal(cause, frame, -1); }

// A linear plane that holds the `need` part of the picture, in the terms of
// the core's linear plane checks: a stride that holds the row from x, below
// 2^31, and every byte from the plane's first to the last the picture needs
// below 2^31. No product is formed before its factors are bounded.
template <typename Byte>
int linearPlane(const QuillonPlane& p, const PlaneNeed& need, int frame, int index,
                PlaneOf<Byte>* out, Touched* touched) {
    if (p.data == nullptr) return refusal(QUILLON_ERROR_NULL, frame, index);
    const int64_t row = need.x + need.width;
    if (p.stride <= 0 || p.stride < row) return refusal(QUILLON_ERROR_STRIDE, frame, index);
    if (!withinLimit(p.stride)) return refusal(QUILLON_ERROR_EXTENT, frame, index);
    const int64_t lastRow = need.y + need.rows;  // below 2^32
    if (p.rows < 0 || (p.rows > 0 && p.rows < lastRow)) {
        return refusal(QUILLON_ERROR_ROWS, frame, index);
    }
    if (!withinLimit((lastRow - 1) * p.stride + row)) {
        return refusal(QUILLON_ERROR_EXTENT, frame, index);
    }
    out->data = static_cast<Byte*>(p.data);
    out->stride = p.stride;
    touched->first = reinterpret_cast<uintptr_t>(p.data) + uintptr_t(need.y * p.stride + need.x);
    touched->used = true;
    return QUILLON_OK;
}

// A tiled plane of whole tiles of `shape` that covers the `need` part of
// the picture, its stored bytes below 2^31 as the core bounds them: the
// tile counts come from the caller's stride and rows, so their product is
// bounded by division.
template <typename Byte>
int tiledPlane(const QuillonPlane& p, TileShape shape, const PlaneNeed& need, int frame, int index,
               PlaneOf<Byte>* out, Touched* touched) {
    if (p.data == nullptr) return refusal(QUILLON_ERROR_NULL, frame, index);
    const int64_t width = shape.width, rows = shape.rows;
    if (p.stride <= 0 || p.stride % width != 0 ||
        (shape.order == TileOrder::kZ64x32 && (p.stride / width) % 2 != 0)) {
        return refusal(QUILLON_ERROR_TILE_STRIDE, frame, index);
    }
    if (p.rows <= 0 || p.rows % rows != 0) return refusal(QUILLON_ERROR_TILE_ROWS, frame, index);
    const int64_t across = p.stride / width, down = p.rows / rows;
    if (across > (kExtentLimit - 1) / (width * rows) / down) {
        return refusal(QUILLON_ERROR_EXTENT, frame, index);
    }
    if (p.stride < need.x + need.width) return refusal(QUILLON_ERROR_STRIDE, frame, index);
    if (p.rows < need.y + need.rows) return refusal(QUILLON_ERROR_ROWS, frame, index);
    // Both counts are below 2^27 here, since a tile holds 16 bytes or more.
    out->data = static_cast<Byte*>(p.data);
    out->tilesPerRow = int32_t(across);
    out->tileRows = int32_t(down);
    touched->first = reinterpret_cast<uintptr_t>(p.data);
    touched->end = touched->first + uintptr_t(across * down * width * rows);
    touched->used = true;
    return QUILLON_OK;
}

template <typename Byte>
int planesOf(const QuillonFrame& f, int frame, FrameOf<Byte>* view, Checked* checked) {
    for (int i = 0; i < checked->planes; ++i) {
        const PlaneNeed need = planeNeed(checked->format, i, f);
        TileShape luma{}, chroma{};
        int status;
        if (tileShapesOf(checked->format, &luma, &chroma)) {
            status = tiledPlane(f.plane[i], i == 0 ? luma : chroma, need, frame, i, &view->plane[i],
                                &checked->touched[i]);
        } else {
            status = linearPlane(f.plane[i], need, frame, i, &view->plane[i], &checked->touched[i]);
        }
        if (status != QUILLON_OK) return status;
    }
    return QUILLON_OK;
}

// The fields of one frame that need no plane.
int frameFields(const QuillonFrame* f, int frame, Checked* checked) {
    if (f == nullptr) return frameStatus(QUILLON_ERROR_NULL, frame);
    if (!formatOf(f->layout, &checked->format)) return frameStatus(QUILLON_ERROR_LAYOUT, frame);
    checked->planes = planeCount(checked->format);
    return QUILLON_OK;
}

bool knownMatrix(const QuillonFrame& f) {
    return f.matrix >= QUILLON_MATRIX_BT601 && f.matrix <= QUILLON_MATRIX_BT2020;
}
bool knownRange(const QuillonFrame& f) {
    return f.range >= QUILLON_RANGE_LIMITED && f.range <= QUILLON_RANGE_FULL;
}

// An interlaced source's fields take chroma rows in groups of four rows
// from the crop's first, which must then start one of the stored frame's.
bool originOk(const QuillonFrame& f, bool fieldsApart) {
    return f.x >= 0 && f.y >= 0 && f.x % 2 == 0 && f.y % (fieldsApart ? 4 : 2) == 0;
}

// Whether rows first to first + rows - 1 make a band the core serves: the
// same rule as convertFrameBand's, in 64 bits.
bool bandOk(const QuillonFrame& src, FrameFormat format, bool fieldsApart, int64_t first,
            int64_t rows) {
    const int64_t end = first + rows, h = src.height;
    if (first < 0 || rows < 0 || end > h) return false;
    const int64_t step = bandRowsOf(format, fieldsApart);
    const int64_t start = int64_t{src.y} + first, stop = int64_t{src.y} + end;
    return (start % step == 0 || first == 0) && (stop % step == 0 || end == h);
}

// A destination plane that starts where another plane starts, or inside a
// tiled source plane, surely overlaps it. Planes that interleave, or a
// destination inside a linear source's rows, are not looked for: telling
// them apart from frames that share a buffer takes more than a comparison.
int overlap(const Checked& in, const Checked& out) {
    for (int i = 0; i < out.planes; ++i) {
        const uintptr_t first = out.touched[i].first;
        for (int j = 0; j < in.planes; ++j) {
            const Touched& s = in.touched[j];
            if (first == s.first || (s.end != 0 && first >= s.first && first < s.end)) {
                return refusal(QUILLON_ERROR_OVERLAP, QUILLON_FRAME_DESTINATION, i);
            }
        }
        for (int j = 0; j < i; ++j) {
            if (first == out.touched[j].first) {
                return refusal(QUILLON_ERROR_OVERLAP, QUILLON_FRAME_DESTINATION, i);
            }
        }
    }
    return QUILLON_OK;
}

int convertRows(const QuillonFrame* src, const QuillonFrame* dst, int64_t first, int64_t rows,
                bool whole) {
    Checked in, out;
    int status = frameFields(src, QUILLON_FRAME_SOURCE, &in);
    if (status == QUILLON_OK) status = frameFields(dst, QUILLON_FRAME_DESTINATION, &out);
    if (status != QUILLON_OK) return status;
    if (!isSourceFormat(in.format)) return frameStatus(QUILLON_ERROR_PAIR, QUILLON_FRAME_SOURCE);
    if (!isDestinationFormat(out.format)) {
        return frameStatus(QUILLON_ERROR_PAIR, QUILLON_FRAME_DESTINATION);
    }
    if ((src->flags & ~kKnownFlags) != 0) {
        return frameStatus(QUILLON_ERROR_FLAGS, QUILLON_FRAME_SOURCE);
    }
    if ((dst->flags & ~kKnownFlags) != 0) {
        return frameStatus(QUILLON_ERROR_FLAGS, QUILLON_FRAME_DESTINATION);
    }
    if (!knownMatrix(*src)) return frameStatus(QUILLON_ERROR_MATRIX, QUILLON_FRAME_SOURCE);
    if (!knownRange(*src)) return frameStatus(QUILLON_ERROR_RANGE, QUILLON_FRAME_SOURCE);
    if (!knownMatrix(*dst)) return frameStatus(QUILLON_ERROR_MATRIX, QUILLON_FRAME_DESTINATION);
    if (!knownRange(*dst)) return frameStatus(QUILLON_ERROR_RANGE, QUILLON_FRAME_DESTINATION);
    if (src->width < 0 || src->height < 0) {
        return frameStatus(QUILLON_ERROR_SIZE, QUILLON_FRAME_SOURCE);
    }
    if (dst->width < 0 || dst->height < 0) {
        return frameStatus(QUILLON_ERROR_SIZE, QUILLON_FRAME_DESTINATION);
    }
    if (src->width != dst->width || src->height != dst->height) {
        return QUILLON_ERROR_SIZE_MISMATCH;
    }
    // The fields are told apart only where colour changes.
    const bool fieldsApart = isRgbFormat(out.format) && (src->flags & QUILLON_FLAG_INTERLACED) != 0;
    if (!originOk(*src, fieldsApart)) {
        return frameStatus(QUILLON_ERROR_ORIGIN, QUILLON_FRAME_SOURCE);
    }
    if (!originOk(*dst, false)) return frameStatus(QUILLON_ERROR_ORIGIN, QUILLON_FRAME_DESTINATION);
    if (whole) rows = src->height;
    if (!bandOk(*src, in.format, fieldsApart, first, rows)) return QUILLON_ERROR_BAND;
    if (src->width == 0 || src->height == 0) return QUILLON_OK;

    SourceFrame from;
    DestFrame to;
    status = planesOf(*src, QUILLON_FRAME_SOURCE, &from, &in);
    if (status == QUILLON_OK) status = planesOf(*dst, QUILLON_FRAME_DESTINATION, &to, &out);
    if (status == QUILLON_OK) status = overlap(in, out);
    if (status != QUILLON_OK) return status;
    if (rows == 0) return QUILLON_OK;

    from.format = in.format;
    to.format = out.format;
    from.width = to.width = src->width;
    from.height = to.height = src->height;
    from.x = src->x;
    from.y = src->y;
    from.matrix = YcbcrMatrix(src->matrix);
    from.range = YcbcrRange(src->range);
    from.interlaced = fieldsApart;
    to.x = dst->x;
    to.y = dst->y;
    // No destination of the API takes the legacy RGB565's clamp table.
    const int done = convertFrameBand(from, to, nullptr, int32_t(first), int32_t(rows));
    return done == kDone ? QUILLON_OK : QUILLON_ERROR_INTERNAL;
}

}  // namespace

}  // namespace quillon

extern "C" {

uint32_t quillon_frame_version(void) { return QUILLON_FRAME_VERSION; }

int quillon_convert(const QuillonFrame* src, const QuillonFrame* dst) {
    return quillon::convertRows(src, dst, 0, 0, true);
}

int quillon_convert_rows(const QuillonFrame* src, const QuillonFrame* dst, int32_t first_row,
                         int32_t rows) {
    return quillon::convertRows(src, dst, first_row, rows, false);
}

}  // extern "C"
