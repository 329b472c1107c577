#include "conversion.h"

#include <algorithm>

#include "core/convert_frame.h"
#include "quillon.h"

namespace qgst {

namespace {

// The standard clamp, filled when the plugin loads and only read after.
unsigned char clampEntries[kQuillonClipTableEntries];
const uint8_t* const kClamp = quillonFillClipTable(clampEntries);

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
        case Format::RGB16: return quillon::FrameFormat::kRGB565;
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

bool bandOf(const BandSplit& split, int height, int band, int* firstRow, int* rows) {
    if (band < 0 || band >= split.bands) return false;
    const int64_t first = band * split.bandRows;
    if (first >= height) return false;
    *firstRow = int(first);
    *rows = int(std::min<int64_t>(split.bandRows, height - first));
    return true;
}

int bandRowsOf(Format from) { return quillon::bandRowsOf(coreFormat(from)); }

bool convertRows(const FramePlanes& in, const FramePlanes& out, int firstRow, int rows) {
    return quillon::convertFrameBand(viewOf<const uint8_t>(in), viewOf<uint8_t>(out), kClamp,
                                     firstRow, rows) == quillon::kDone;
}

bool convertBand(const FramePlanes& in, const FramePlanes& out, const BandSplit& split, int band) {
    int first, rows;
    return bandOf(split, in.height, band, &first, &rows) && convertRows(in, out, first, rows);
}

}  // namespace qgst
