#include "routes.h"

#include "core/convert_frame.h"
#include "quillon/frame.h"

#include <string.h>

#include <algorithm>
#include <stdexcept>

namespace tool {

namespace {

bool rowsOfTiles(int layout) {
    Tiles luma, chroma;
    return tileShapes(layout, &luma, &chroma) && !luma.zOrder;
}

// The layout a frame at `at` goes to next on its way to `target`, or 0 where
// no way is served. Every hop is a library route, except the few that only
// lay bytes out (see stepFor): nothing but the library ever changes a sample.
//
// At odd sizes the hops avoid the repacking routes, which drop the chroma of
// the last row and column, for the frame views' walks (see stepFor).
int nextHop(int at, int target, bool odd) {
    // The frame views read every YCbCr layout as it is stored; nothing
    // converts from RGB.
    if (isRgbLayout(at)) return 0;
    if (isRgbLayout(target)) return at == RGB565 ? 0 : target;
    // GStreamer's Z tiles are NV12Tile's with the chroma plane moved.
    if (at == kNv12_64z32) return target == kNv12_64z32 ? kNv12_64z32 : NV12Tile;
    if (target == kNv12_64z32) return at == RGB565 ? 0 : at == NV12Tile ? kNv12_64z32 : nextHop(at, NV12Tile, odd);
    // nv21 and the rows of tiles leave through the frame views, for every
    // layout the views write and sp on the way to the others; the rows of
    // tiles are reached from sp by tiling, nv21 through the views.
    const bool views = target == SP || target == kNv21 || target == YUV420P || target == YVU420P ||
                       target == RGB565;
    if (at == kNv21 || rowsOfTiles(at)) return views ? target : target == YT ? YUV420P : SP;
    if (rowsOfTiles(target)) return at == RGB565 ? 0 : at == SP ? target : nextHop(at, SP, odd);
    if (target == kNv21) {
        if (at == RGB565) return 0;
        return at == NV12Tile || at == SP || at == YUV420P || at == YVU420P ? kNv21 : nextHop(at, SP, odd);
    }
    const bool tile = at == NV12Tile, sp128m = at == SP128M, sp = at == SP, yuv = at == YUV420P,
               yvu = at == YVU420P, yt = at == YT, rgb = at == RGB565;
    if (rgb) return 0;  // the library has no route from RGB
    if (odd) {
        const bool planar = target == YUV420P || target == YVU420P;
        if (sp && planar) return target;
        if (sp && target == YT) return YUV420P;
        if (sp128m && (planar || target == YT)) return SP;
        if ((yuv || yvu) && target == SP128M) return SP;
    }
    switch (target) {
    case YUV420P: return sp ? SP128M : YUV420P;
    case YVU420P: return sp ? SP128M : yt ? YUV420P : YVU420P;
    case SP: return yt ? YUV420P : SP;
    case SP128M: return tile ? SP : yt ? YUV420P : SP128M;
    case NV12Tile: return sp ? NV12Tile : yt ? YUV420P : SP;
    case YT: return yuv ? YT : sp ? SP128M : YUV420P;
    case RGB565: return tile || sp128m || sp ? RGB565 : yt ? YUV420P : SP;
    default: return 0;
    }
}

// PNG pictures are 8-bit RGB in the stream's colours; an rgb565 frame has
// its colours already and is shown as it is.
int targetOf(int from, int to) {
    return to == kPng ? (from == RGB565 ? RGB565 : kRgb) : to == kY4m ? YUV420P : to;
}
int sourceOf(int from) { return from == kY4m ? YUV420P : from; }

// The pairs the frame views convert with the chroma of an odd last row and
// column, which the records' repacking routes drop.
bool viewsServe(int a, int b) {
    const bool from = a == NV12Tile || a == SP || a == YUV420P || a == YVU420P;
    const bool to = b == SP || b == YUV420P || b == YVU420P;
    return from && to && a != b;
}

Step stepFor(int a, int b, bool odd) {
    if ((a == NV12Tile && b == kNv12_64z32) || (a == kNv12_64z32 && b == NV12Tile)) return Step::Move;
    if (rowsOfTiles(b)) return Step::Tile;
    if (isRgbLayout(b)) return Step::Views;
    if (a == kNv21 || b == kNv21 || rowsOfTiles(a)) return Step::Views;
    if (odd && viewsServe(a, b)) return Step::Views;
    if (a == SP && b == RGB565) return Step::RgbRows;
    if ((a == YUV420P && b == YVU420P) || (a == YVU420P && b == YUV420P)) return Step::SwapChroma;
    if ((a == SP && b == SP128M) || (a == SP128M && b == SP)) return Step::Move;
    if (a == SP && b == NV12Tile) return Step::Tile;
    if (a == YUV420P && b == YT) return Step::PairRowsCrFirst;
    return Step::Library;
}

// The steps that give the chroma of an odd last column and row: every step
// that only lays bytes out, and the library's RGB565 routes. Its repacking
// routes halve the size rounding down, and drop that chroma.
bool takesOddSizes(int a, int b, Step step) {
    if (step != Step::Library) return true;  // the views' walks included
    return (a == NV12Tile || a == SP128M) && b == RGB565;
}

// The hops from `from` to `to`, `from` first; empty when not served.
std::vector<int> hops(int from, int to, bool odd) {
    // The RGB layouts are written only; rgb565 is also read, for its
    // pictures and repacking.
    if (isRgbLayout(from)) return {};
    std::vector<int> out{sourceOf(from)};
    const int target = targetOf(from, to);
    while (out.back() != target) {
        const int next = nextHop(out.back(), target, odd);
        // Every served chain is short; a longer one would be a loop.
        if (next == 0 || out.size() > 5) return {};
        out.push_back(next);
    }
    return out;
}

// The public frame API's layout of a tool layout that the API serves: every
// layout but the legacy rgb565. sp128m, yt and nv12tile are NV12, NV21 and
// NV12_64Z32 with their own strides and plane places.
QuillonLayout apiLayoutOf(int layout) {
    switch (layout) {
    case NV12Tile:
    case kNv12_64z32: return QUILLON_LAYOUT_NV12_64Z32;
    case SP:
    case SP128M: return QUILLON_LAYOUT_NV12;
    case kNv21:
    case YT: return QUILLON_LAYOUT_NV21;
    case YUV420P: return QUILLON_LAYOUT_I420;
    case YVU420P: return QUILLON_LAYOUT_YV12;
    case kNv12_16l32s: return QUILLON_LAYOUT_NV12_16L32S;
    case kNv12_4l4: return QUILLON_LAYOUT_NV12_4L4;
    case kNv12_32l32: return QUILLON_LAYOUT_NV12_32L32;
    case kNv12_8l128: return QUILLON_LAYOUT_NV12_8L128;
    case kNv12_16l16: return QUILLON_LAYOUT_NV12_16L16;
    case kRgbx: return QUILLON_LAYOUT_RGBX;
    case kBgrx: return QUILLON_LAYOUT_BGRX;
    case kXrgb: return QUILLON_LAYOUT_XRGB;
    case kXbgr: return QUILLON_LAYOUT_XBGR;
    case kRgba: return QUILLON_LAYOUT_RGBA;
    case kBgra: return QUILLON_LAYOUT_BGRA;
    case kArgb: return QUILLON_LAYOUT_ARGB;
    case kAbgr: return QUILLON_LAYOUT_ABGR;
    case kRgb: return QUILLON_LAYOUT_RGB;
    case kBgr: return QUILLON_LAYOUT_BGR;
    case kRgb16: return QUILLON_LAYOUT_RGB565;
    case kBgr16: return QUILLON_LAYOUT_BGR565;
    }
    throw std::logic_error(std::string("no public layout of ") + layoutName(layout));
}

// A frame of the tool's as the public frame API describes it, in the
// stream's colours. A tiled plane gives its stored tiles as a stride and
// rows of whole tiles; a linear plane leaves its rows to the picture.
QuillonFrame apiFrameOf(const FrameShape& shape, const Layout& layout, const uint8_t* base, const Colours& c) {
    QuillonFrame f{};
    f.layout = apiLayoutOf(shape.layout);
    f.width = static_cast<int32_t>(shape.picture.width);
    f.height = static_cast<int32_t>(shape.picture.height);
    f.matrix = static_cast<int32_t>(c.matrix);
    f.range = static_cast<int32_t>(c.range);
    f.flags = c.interlaced ? uint32_t{QUILLON_FLAG_INTERLACED} : 0u;
    const bool tiled = isTiled(shape.layout);
    for (size_t i = 0; i < layout.planes.size() && i < 3; ++i) {
        const Plane& p = layout.planes[i];
        QuillonPlane& q = f.plane[i];
        // A source's planes are only read.
        q.data = const_cast<uint8_t*>(base + p.offset);
        q.stride = tiled ? p.tiles.perRow * p.tiles.width : p.stride;
        q.rows = tiled ? p.tiles.tileRows * p.tiles.rows : 0;
    }
    return f;
}

// The legacy rgb565 keeps its own rule (the tiled frames' rule through the
// clamp table), which the public API does not offer: the frame views of the
// private core are the one way to it from the layouts only they read.
quillon::FrameFormat legacyFormatOf(int layout) {
    using quillon::FrameFormat;
    switch (layout) {
    case NV12Tile:
    case kNv12_64z32: return FrameFormat::kNV12Tiled;
    case SP:
    case SP128M: return FrameFormat::kNV12;
    case kNv21:
    case YT: return FrameFormat::kNV21;
    case YUV420P: return FrameFormat::kI420;
    case YVU420P: return FrameFormat::kYV12;
    case RGB565: return FrameFormat::kRGB565;
    case kNv12_16l32s: return FrameFormat::kNV12_16L32S;
    case kNv12_4l4: return FrameFormat::kNV12_4L4;
    case kNv12_32l32: return FrameFormat::kNV12_32L32;
    case kNv12_8l128: return FrameFormat::kNV12_8L128;
    case kNv12_16l16: return FrameFormat::kNV12_16L16;
    }
    throw std::logic_error(std::string("no frame view of ") + layoutName(layout));
}

template <typename Byte>
quillon::FrameOf<Byte> viewOf(const FrameShape& shape, const Layout& layout, Byte* base) {
    quillon::FrameOf<Byte> f;
    f.format = legacyFormatOf(shape.layout);
    f.width = static_cast<int32_t>(shape.picture.width);
    f.height = static_cast<int32_t>(shape.picture.height);
    for (size_t i = 0; i < layout.planes.size() && i < 3; ++i) {
        const Plane& p = layout.planes[i];
        f.plane[i].data = base + p.offset;
        f.plane[i].stride = p.stride;
        f.plane[i].tilesPerRow = static_cast<int32_t>(p.tiles.perRow);
        f.plane[i].tileRows = static_cast<int32_t>(p.tiles.tileRows);
    }
    return f;
}

}  // namespace

bool served(int from, int to) { return !hops(from, to, false).empty(); }

bool servedAtOddSizes(int from, int to) {
    const std::vector<int> way = hops(from, to, true);
    if (way.empty() || !takesOddSizes(sourceOf(from)) || !takesOddSizes(targetOf(from, to))) return false;
    for (size_t i = 1; i < way.size(); ++i) {
        if (!takesOddSizes(way[i - 1], way[i], stepFor(way[i - 1], way[i], true))) return false;
    }
    return true;
}

namespace {

// The pairs that `takes` accepts, one group per set of targets: sources that
// reach the same targets share a group, and sources that reach none are left
// out.
template <typename Takes>
std::string pairsText(Takes takes) {
    const int sources[] = {NV12Tile,    kNv12_64z32, kNv12_16l32s, kNv12_4l4, kNv12_32l32,
                           kNv12_8l128, kNv12_16l16, SP128M,       SP,        kNv21,
                           YUV420P,     YVU420P,     YT,           RGB565,    kY4m};
    const int targets[] = {NV12Tile, kNv12_64z32, kNv12_16l32s, kNv12_4l4, kNv12_32l32, kNv12_8l128, kNv12_16l16,
                           SP128M,   SP,          kNv21,        YUV420P,   YVU420P,     YT,          RGB565,
                           kRgbx,    kBgrx,       kXrgb,        kXbgr,     kRgba,       kBgra,       kArgb,
                           kAbgr,    kRgb,        kBgr,         kRgb16,    kBgr16,      kPng,        kY4m};
    std::vector<std::pair<std::string, std::string>> groups;  // sources, their targets
    for (int from : sources) {
        std::string to;
        for (int t : targets) {
            if (takes(from, t)) to += (to.empty() ? "" : ", ") + std::string(layoutName(t));
        }
        if (to.empty()) continue;
        auto same = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.second == to; });
        if (same != groups.end()) {
            same->first += std::string(", ") + layoutName(from);
        } else {
            groups.push_back({layoutName(from), to});
        }
    }
    std::string out;
    for (const auto& g : groups) out += (out.empty() ? "" : "; ") + g.first + " -> " + g.second;
    return out;
}

}  // namespace

std::string servedAtOddSizesText() { return pairsText(servedAtOddSizes); }

std::string servedText() { return pairsText(served); }

ColorConvertParams paramsOf(const FrameShape& s, uint8_t* buffer) {
    ColorConvertParams p{};
    p.width = static_cast<uint64_t>(s.buffer.width);
    p.height = static_cast<uint64_t>(s.buffer.height);
    p.cropWidth = static_cast<uint64_t>(s.picture.width);
    p.cropHeight = static_cast<uint64_t>(s.picture.height);
    p.format = static_cast<ColorConvertFormat>(s.layout);
    p.buffer = buffer;
    p.planeAlignment = static_cast<int32_t>(s.alignment);
    return p;
}

void tileFrame(const Layout& sp, const uint8_t* linear, const Layout& tiles, Size picture, uint8_t* tiled) {
    // Chroma has a row for every two luma rows and a pair for every two
    // columns, the last ones of an odd size included.
    const int64_t rows[2] = {picture.height, (picture.height + 1) / 2};
    const int64_t widths[2] = {picture.width, (picture.width + 1) & ~int64_t{1}};
    for (int p = 0; p < 2; ++p) {
        const Plane& from = sp.planes[p];
        const Plane& to = tiles.planes[p];
        const Tiles& t = to.tiles;
        const int64_t width = widths[p];
        const int64_t columns = (width + t.width - 1) / t.width;
        for (int64_t y = 0; y < rows[p]; ++y) {
            const uint8_t* row = linear + from.offset + y * from.stride;
            uint8_t* line = tiled + to.offset + t.width * (y % t.rows);
            for (int64_t c = 0; c < columns; ++c) {
                memcpy(line + tileStart(t, c, y / t.rows), row + t.width * c,
                       static_cast<size_t>(std::min(t.width, width - t.width * c)));
            }
        }
    }
}

FrameConverter::FrameConverter(const FrameShape& inFile, int to, int64_t alignOut, Colours colours)
    : inFile_(inFile), inLayout_(layoutOf(inFile)), from_(inFile.layout), colours_(colours) {
    const Size pic = inFile.picture;
    const bool odd = pic.width % 2 != 0 || pic.height % 2 != 0;
    const std::vector<int> way = hops(from_, to, odd);
    if (way.empty()) {
        throw std::logic_error(std::string("no route ") + layoutName(from_) + " -> " + layoutName(to));
    }
    quillonFillClipTable(clip_);
    // The SP128M routes read and write YVU420P chroma rows padded to 16.
    auto shapeAt = [&](size_t i) {
        const int layout = way[i];
        FrameShape s = shapeOf(layout, pic, 1);
        s.paddedYvuRows = layout == YVU420P && ((i > 0 && way[i - 1] == SP128M) ||
                                                (i + 1 < way.size() && way[i + 1] == SP128M));
        return s;
    };
    auto stage = [](Step step, const FrameShape& shape) { return Stage{step, shape, layoutOf(shape), {}}; };
    src_ = stage(Step::Move, shapeAt(0));
    for (size_t i = 1; i < way.size(); ++i) chain_.push_back(stage(stepFor(way[i - 1], way[i], odd), shapeAt(i)));
    outFile_ = shapeOf(targetOf(from_, to), pic, to == kPng || to == kY4m ? 1 : alignOut);
    outLayout_ = layoutOf(outFile_);
    // Only the stages that are not the input or the output itself need
    // bytes of their own; a 4K frame is 12 MB, and every thread has a chain.
    // Bytes a step leaves alone (padding, the rest of a tile) stay zero, so
    // they are zeroed once here.
    const bool lastIsOutput = !chain_.empty() && sameLayout(chain_.back().layout, outLayout_);
    if (!sameLayout(inLayout_, src_.layout)) src_.bytes.assign(static_cast<size_t>(src_.layout.frameBytes), 0);
    for (size_t i = 0; i < chain_.size(); ++i) {
        if (i + 1 == chain_.size() && lastIsOutput) break;
        chain_[i].bytes.assign(static_cast<size_t>(chain_[i].layout.frameBytes), 0);
    }
    lastIsOutput_ = lastIsOutput;
}

int64_t FrameConverter::stageBytes() const {
    int64_t bytes = static_cast<int64_t>(src_.bytes.size());
    for (const Stage& s : chain_) bytes += static_cast<int64_t>(s.bytes.size());
    return bytes;
}

void FrameConverter::runStep(const Stage& from, const uint8_t* in, const Stage& to, uint8_t* out) {
    const Layout& a = from.layout;
    const Layout& b = to.layout;
    switch (to.step) {
    case Step::Move:
        movePlanes(a, in, b, out);
        return;
    case Step::SwapChroma: {
        Layout swapped = b;
        std::swap(swapped.planes[1], swapped.planes[2]);
        movePlanes(a, in, swapped, out);
        return;
    }
    case Step::Library: {
        ColorConvertParams d = paramsOf(to.shape, out);
        // The tiled route refuses pictures whose width is not a multiple of
        // 4; its rows are packed by the picture width whatever this says.
        if (from.shape.layout == NV12Tile && to.shape.layout == RGB565) d.width = (d.width + 3) & ~uint64_t{3};
        const int status = convert(paramsOf(from.shape, const_cast<uint8_t*>(in)), d, clipZero());
        if (status != 0) {
            throw std::runtime_error(std::string("the library refused ") + layoutName(from.shape.layout) +
                                     " -> " + layoutName(to.shape.layout) + " (status " +
                                     std::to_string(status) + ")");
        }
        return;
    }
    case Step::Views: {
        const std::string pair = layoutName(from.shape.layout) + std::string(" -> ") + layoutName(to.shape.layout);
        if (to.shape.layout == RGB565) {
            quillon::SourceFrame src = viewOf<const uint8_t>(from.shape, a, in);
            src.matrix = static_cast<quillon::YcbcrMatrix>(colours_.matrix);
            src.range = static_cast<quillon::YcbcrRange>(colours_.range);
            src.interlaced = colours_.interlaced;
            const quillon::DestFrame dst = viewOf<uint8_t>(to.shape, b, out);
            if (quillon::convertFrame(src, dst, clipZero()) != quillon::kDone) {
                throw std::runtime_error("the library refused the frames " + pair);
            }
            return;
        }
        const QuillonFrame src = apiFrameOf(from.shape, a, in, colours_);
        const QuillonFrame dst = apiFrameOf(to.shape, b, out, colours_);
        const int status = quillon_convert(&src, &dst);
        if (status < 0) {
            throw std::runtime_error("the frame API refused " + pair + ": " + quillon_status_string(status));
        }
        return;
    }
    case Step::Tile:
        tileFrame(a, in, b, to.shape.picture, out);
        return;
    case Step::RgbRows: {
        const Plane& y = a.planes[0];
        const Plane& c = a.planes[1];
        const unsigned long width = static_cast<unsigned long>(to.shape.picture.width);
        uint8_t* row = out;  // each call moves it on by a row
        for (int64_t r = 0; r < y.rows; ++r) {
            nv12TileComputeRGB(&row, in + c.offset + r / 2 * c.stride, in + y.offset + r * y.stride, width,
                               2 * width, clipZero());
        }
        return;
    }
    case Step::PairRowsCrFirst: {
        // Luma as it is; chroma pairs Cr first, as YT keeps them.
        const Plane &y = a.planes[0], &cb = a.planes[1], &cr = a.planes[2];
        const Plane &ty = b.planes[0], &tc = b.planes[1];
        for (int64_t r = 0; r < y.rows; ++r) {
            memcpy(out + ty.offset + r * ty.stride, in + y.offset + r * y.stride, static_cast<size_t>(y.rowBytes));
        }
        for (int64_t r = 0; r < cb.rows; ++r) {
            interleaveByLine(const_cast<uint8_t*>(in + cr.offset + r * cr.stride),
                             const_cast<uint8_t*>(in + cb.offset + r * cb.stride), out + tc.offset + r * tc.stride,
                             static_cast<int>(cb.rowBytes));
        }
        return;
    }
    }
}

void FrameConverter::convertFrame(const uint8_t* in, uint8_t* out) {
    const uint8_t* at = in;
    if (!src_.bytes.empty()) {
        movePlanes(inLayout_, in, src_.layout, src_.bytes.data());
        at = src_.bytes.data();
    }
    if (chain_.empty()) {
        movePlanes(src_.layout, at, outLayout_, out);
        return;
    }
    const Stage* last = &src_;
    for (size_t i = 0; i < chain_.size(); ++i) {
        Stage& next = chain_[i];
        uint8_t* to = i + 1 == chain_.size() && lastIsOutput_ ? out : next.bytes.data();
        runStep(*last, at, next, to);
        at = to;
        last = &next;
    }
    if (!lastIsOutput_) movePlanes(last->layout, at, outLayout_, out);
}

}  // namespace tool
