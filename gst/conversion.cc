#include "conversion.h"

#include <algorithm>

#include "core/convert_frame.h"
#include "quillon.h"

namespace qgst {

namespace {

quillon::FrameFormat coreFormat(Format f) {
    switch (f) {
        case Format::NV12_64Z32: return quillon::FrameFormat::kNV12Tiled;
        case Format::NV12_16L32S: return quillon::FrameFormat::kNV12_16L32S;
        case Format::NV12_4L4: return quillon::FrameFormat::kNV12_4L4;
        case Format::NV12_32L32: return quillon::FrameFormat::kNV12_32L32;
        case Format::NV12_8L128: return quillon::FrameFormat::kNV12_8L128;
        case Format::NV12: return quillon::FrameFormat::kNV12;
        case Format::NV21: return quillon::FrameFormat::kNV21;
        case Format::I420: return quillon::FrameFormat::kI420;
        case Format::YV12: return quillon::FrameFormat::kYV12;
        case Format::RGBx: return quillon::FrameFormat::kRGBx;
        case Format::BGRx: return quillon::FrameFormat::kBGRx;
        case Format::xRGB: return quillon::FrameFormat::kxRGB;
        case Format::xBGR: return quillon::FrameFormat::kxBGR;
        case Format::RGBA: return quillon::FrameFormat::kRGBA;
        case Format::BGRA: return quillon::FrameFormat::kBGRA;
        case Format::ARGB: return quillon::FrameFormat::kARGB;
        case Format::ABGR: return quillon::FrameFormat::kABGR;
        case Format::RGB: return quillon::FrameFormat::kRGB;
        case Format::BGR: return quillon::FrameFormat::kBGR;
        case Format::RGB16: return quillon::FrameFormat::kRGB16;
        case Format::BGR16: return quillon::FrameFormat::kBGR16;
        case Format::None: break;
    }
    return quillon::FrameFormat(0);
}

// The element keeps planes in component order (Cb before Cr); the core's
// YV12 frame names its planes in memory order, Cr first.
int componentOf(Format f, int plane) {
    return f == Format::YV12 && plane > 0 ? 3 - plane : plane;
}

template <typename Byte>
quillon::FrameOf<Byte> viewOf(const FramePlanes& f) {
    quillon::FrameOf<Byte> v;
    v.format = coreFormat(f.format);
    v.width = f.width;
    v.height = f.height;
    v.matrix = f.matrix;
    v.range = f.range;
    v.interlaced = f.interlaced;
    for (int p = 0; p < f.count; ++p) {
        const Plane& from = f.plane[componentOf(f.format, p)];
        v.plane[p].data = from.data;
        v.plane[p].stride = int64_t(from.stride);
        v.plane[p].tilesPerRow = from.tilesPerRow;
        v.plane[p].tileRows = from.tileRows;
    }
    return v;
}

}  // namespace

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
    return quillon::bandRowsOf(coreFormat(from), interlaced);
}

bool coloursOf(const GstVideoColorimetry& colorimetry, int height, quillon::YcbcrMatrix* matrix,
               quillon::YcbcrRange* range) {
    switch (colorimetry.matrix) {
        case GST_VIDEO_COLOR_MATRIX_BT601: *matrix = quillon::YcbcrMatrix::kBT601; break;
        case GST_VIDEO_COLOR_MATRIX_BT709: *matrix = quillon::YcbcrMatrix::kBT709; break;
        case GST_VIDEO_COLOR_MATRIX_BT2020: *matrix = quillon::YcbcrMatrix::kBT2020; break;
        case GST_VIDEO_COLOR_MATRIX_UNKNOWN:
            *matrix = height > 576 ? quillon::YcbcrMatrix::kBT709 : quillon::YcbcrMatrix::kBT601;
            break;
        default: return false;
    }
    *range = colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255 ? quillon::YcbcrRange::kFull
                                                              : quillon::YcbcrRange::kLimited;
    return true;
}

bool convertRows(const FramePlanes& in, const FramePlanes& out, int firstRow, int rows) {
    // No RGB565 destination: the clamp table is never read.
    return quillon::convertFrameBand(viewOf<const uint8_t>(in), viewOf<uint8_t>(out), nullptr,
                                     firstRow, rows) == quillon::kDone;
}

bool convertBand(const FramePlanes& in, const FramePlanes& out, const BandSplit& split, int band) {
    int first, rows;
    return bandOf(split, in.height, band, &first, &rows) && convertRows(in, out, first, rows);
}

}  // namespace qgst
