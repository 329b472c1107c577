/*
 * Cuts a frame into bands of rows, and converts a band by describing both pictures to the
 * library's C API and naming the rows to do. bandRowsOf() gives the unit for the input,
 * splitBands() cuts the height into bands of whole units, and convertBand() looks a band number up
 * through bandOf() and passes its rows to convertRows(). No state is kept between calls: each
 * conversion builds its two frame structs afresh from the planes it is given.
 */
#include "conversion.h"

#include <algorithm>

#include "quillon/frame.h"

namespace qgst {

namespace {

// Each input's layout and tiles: luma tile rows, chroma tile rows (half the
// luma's only for NV12_16L32S) and the tile's width in bytes, 0 for a
// linear layout.
struct Shape {
    QuillonLayout layout;
    int tileWidth;
    int lumaTileRows;
    int chromaTileRows;
};

Shape shapeOf(Format f) {
    switch (f) {
        case Format::NV12_64Z32: return {QUILLON_LAYOUT_NV12_64Z32, 64, 32, 32};
        case Format::NV12_16L32S: return {QUILLON_LAYOUT_NV12_16L32S, 16, 32, 16};
        case Format::NV12_4L4: return {QUILLON_LAYOUT_NV12_4L4, 4, 4, 4};
        case Format::NV12_32L32: return {QUILLON_LAYOUT_NV12_32L32, 32, 32, 32};
        case Format::NV12_8L128: return {QUILLON_LAYOUT_NV12_8L128, 8, 128, 128};
        case Format::NV12: return {QUILLON_LAYOUT_NV12, 0, 0, 0};
        case Format::NV21: return {QUILLON_LAYOUT_NV21, 0, 0, 0};
        case Format::I420: return {QUILLON_LAYOUT_I420, 0, 0, 0};
        case Format::YV12: return {QUILLON_LAYOUT_YV12, 0, 0, 0};
        case Format::RGBx: return {QUILLON_LAYOUT_RGBX, 0, 0, 0};
        case Format::BGRx: return {QUILLON_LAYOUT_BGRX, 0, 0, 0};
        case Format::xRGB: return {QUILLON_LAYOUT_XRGB, 0, 0, 0};
        case Format::xBGR: return {QUILLON_LAYOUT_XBGR, 0, 0, 0};
        case Format::RGBA: return {QUILLON_LAYOUT_RGBA, 0, 0, 0};
        case Format::BGRA: return {QUILLON_LAYOUT_BGRA, 0, 0, 0};
        case Format::ARGB: return {QUILLON_LAYOUT_ARGB, 0, 0, 0};
        case Format::ABGR: return {QUILLON_LAYOUT_ABGR, 0, 0, 0};
        case Format::RGB: return {QUILLON_LAYOUT_RGB, 0, 0, 0};
        case Format::BGR: return {QUILLON_LAYOUT_BGR, 0, 0, 0};
        case Format::RGB16: return {QUILLON_LAYOUT_RGB565, 0, 0, 0};
        case Format::BGR16: return {QUILLON_LAYOUT_BGR565, 0, 0, 0};
        case Format::None: break;
    }
    return {QUILLON_LAYOUT_NONE, 0, 0, 0};
}

// The element keeps planes in component order (Cb before Cr); the API's
// YV12 frame names its planes in memory order, Cr first.
int componentOf(Format f, int plane) {
    // 3 - plane swaps 1 and 2: plane 1 of a YV12 frame takes component 2 (Cr), plane 2 takes
    // component 1 (Cb).
    return f == Format::YV12 && plane > 0 ? 3 - plane : plane;
}

// The result borrows the data pointers of `f`, so that memory has to outlive its use. Entries past
// f.count stay zero from the initialiser.
QuillonFrame frameOf(const FramePlanes& f, bool interlaced) {
    const Shape shape = shapeOf(f.format);
    QuillonFrame q = {};
    q.layout = shape.layout;
    q.width = f.width;
    q.height = f.height;
    q.matrix = f.matrix;
    q.range = f.range;
    q.flags = interlaced ? QUILLON_FLAG_INTERLACED : 0;
    for (int p = 0; p < f.count && p < 3; ++p) {
        const Plane& from = f.plane[componentOf(f.format, p)];
        q.plane[p].data = from.data;
        if (shape.tileWidth != 0) {
            // A tiled plane is measured in tiles: 30 tiles of 64 bytes make a stride of 1920, and
            // 34 tile rows of 32 make 1088 rows for 1080p luma. The casts come before the products
            // so that these are taken in 64 bits.
            q.plane[p].stride = int64_t(from.tilesPerRow) * shape.tileWidth;
            q.plane[p].rows =
                int64_t(from.tileRows) * (p == 0 ? shape.lumaTileRows : shape.chromaTileRows);
        } else {
            q.plane[p].stride = int64_t(from.stride);
            q.plane[p].rows = int64_t(from.rows);
        }
    }
    return q;
}

}  // namespace

// Rounds up twice, to whole units and then to units per band, so fewer bands than threads can come
// out. 1080 rows in units of 32 are 34 units; 4 threads take up to 9 each, which makes 4 bands of
// 288 rows, the last holding 216. Five units on 4 threads go two to a band, in 3 bands. `unit`
// must be positive.
BandSplit splitBands(int height, int threads, int unit) {
    if (height <= 0) return BandSplit();
    const int64_t units = (int64_t(height) + unit - 1) / unit;
    const int64_t perBand = (units + std::max(threads, 1) - 1) / std::max(threads, 1);
    BandSplit split;
    split.bands = int((units + perBand - 1) / perBand);
    split.bandRows = perBand * unit;
    return split;
}

int automaticThreads(Format to, size_t outputBytes, int processors) {
    const size_t per = isRgb(to) ? kRgbBytesPerThread : kYcbcrBytesPerThread;
    // Rounds up by the remainder, without adding to outputBytes, which could wrap. A 1080p NV12
    // output of 3110400 bytes wants 6 threads; RGBx at 8294400 bytes wants 64 and is cut to
    // `most`.
    const size_t wanted = outputBytes / per + (outputBytes % per != 0);
    const size_t most = size_t(std::max(1, std::min(processors, kAutomaticThreads)));
    return int(std::max<size_t>(1, std::min(wanted, most)));
}

bool bandOf(const BandSplit& split, int height, int band, int* firstRow, int* rows) {
    if (band < 0 || band >= split.bands) return false;
    const int64_t first = band * split.bandRows;
    if (first >= height) return false;
    *firstRow = int(first);
    *rows = int(std::min<int64_t>(split.bandRows, height - first));
    return true;
}

int bandRowsOf(Format from, bool interlaced) {
    // The steps quillon_convert_rows starts a band on: a pair of tile rows
    // in the Z order, a tile row in rows of tiles, a chroma row linear.
    const Shape shape = shapeOf(from);
    // The luma tile height serves NV12_16L32S too, since its 16 chroma rows cover the same 32 luma
    // rows. The floor of 4 below lifts only the linear layouts' 2; the tiled units are multiples
    // of 4 already.
    const int rows = shape.layout == QUILLON_LAYOUT_NV12_64Z32 ? 2 * shape.lumaTileRows
                     : shape.tileWidth != 0                    ? shape.lumaTileRows
                                                               : 2;
    // Interlaced, a chroma row of each field.
    return interlaced ? std::max(rows, 4) : rows;
}

bool coloursOf(const GstVideoColorimetry& colorimetry, int height, QuillonMatrix* matrix,
               QuillonRange* range) {
    // The cases accept the same matrices as hasRgbRule(). The two have to change together, or the
    // caps would offer RGB for a stream refused here.
    switch (colorimetry.matrix) {
        case GST_VIDEO_COLOR_MATRIX_BT601: *matrix = QUILLON_MATRIX_BT601; break;
        case GST_VIDEO_COLOR_MATRIX_BT709: *matrix = QUILLON_MATRIX_BT709; break;
        case GST_VIDEO_COLOR_MATRIX_BT2020: *matrix = QUILLON_MATRIX_BT2020; break;
        case GST_VIDEO_COLOR_MATRIX_UNKNOWN:
            *matrix = height > 576 ? QUILLON_MATRIX_BT709 : QUILLON_MATRIX_BT601;
            break;
        default: return false;
    }
    *range = colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255 ? QUILLON_RANGE_FULL
                                                              : QUILLON_RANGE_LIMITED;
    return true;
}

bool convertRows(const FramePlanes& in, const FramePlanes& out, int firstRow, int rows,
                 int* status) {
    // The fields' chroma rows matter only where the colours are converted.
    const QuillonFrame src = frameOf(in, in.interlaced && isRgb(out.format));
    const QuillonFrame dst = frameOf(out, false);
    const int s = quillon_convert_rows(&src, &dst, firstRow, rows);
    if (status != nullptr) *status = s;
    return s == QUILLON_OK;
}

bool convertBand(const FramePlanes& in, const FramePlanes& out, const BandSplit& split, int band,
                 int* status) {
    int first, rows;
    // `split` has to be made for in.height. On failure first and rows are left unset, so nothing
    // may read them.
    if (!bandOf(split, in.height, band, &first, &rows)) {
        if (status != nullptr) *status = QUILLON_ERROR_BAND;
        return false;
    }
    return convertRows(in, out, first, rows, status);
}

}  // namespace qgst
