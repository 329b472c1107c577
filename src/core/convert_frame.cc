#include "core/convert_frame.h"

#include "core/frame_walks.h"
#include "frame/tile_layout.h"

namespace quillon {

namespace {

RgbLayout rgbLayoutOf(FrameFormat f) {
    return static_cast<RgbLayout>(static_cast<int32_t>(f) -
                                  static_cast<int32_t>(FrameFormat::kRGBx));
}

bool isLinearYCbCr(FrameFormat f) {
    return f == FrameFormat::kNV12 || f == FrameFormat::kNV21 || f == FrameFormat::kI420 ||
           f == FrameFormat::kYV12;
}

bool isPlanar(FrameFormat f) { return f == FrameFormat::kI420 || f == FrameFormat::kYV12; }
bool isSemiPlanar(FrameFormat f) { return f == FrameFormat::kNV12 || f == FrameFormat::kNV21; }

bool served(FrameFormat from, FrameFormat to) {
    return (isTiledFormat(from) || isLinearYCbCr(from)) &&
           (isLinearYCbCr(to) || to == FrameFormat::kRGB565 || isRgbFormat(to));
}

// A frame's planes by what they hold rather than by their place in the
// layout's order, each with its size, and checked.
template <typename Byte>
struct Planes {
    LinearPlane<Byte> luma{};
    LinearPlane<Byte> pairs{};  // semi-planar chroma
    LinearPlane<Byte> cb{};     // planar chroma
    LinearPlane<Byte> cr{};
    LinearPlane<Byte> pixels{};  // RGB565
    TiledPlane tiledLuma{};
    TiledPlane tiledPairs{};
};

// A linear plane of `rows` rows of `width` bytes: a pointer, a stride that
// holds a row, and every byte from the first to the last below 2^31 so that
// the kernels' int counts and the walks' offsets are exact.
template <typename Byte>
bool linearPlane(const PlaneOf<Byte>& p, int64_t width, int64_t rows, LinearPlane<Byte>* out) {
    if (p.data == nullptr || p.stride < width || p.stride <= 0) return false;
    // Tested first, so that the extent below cannot overflow.
    if (!withinLimit(p.stride)) return false;
    if (!withinLimit((rows - 1) * p.stride + width)) return false;
    *out = {p.data, p.stride, width, rows};
    return true;
}

// A linear plane that holds `rows` rows of `width` bytes from byte x of row
// y, the part from there on.
template <typename Byte>
bool linearPlaneAt(const PlaneOf<Byte>& p, int64_t x, int64_t y, int64_t width, int64_t rows,
                   LinearPlane<Byte>* out) {
    if (!linearPlane(p, x + width, y + rows, out)) return false;
    *out = {p.data + y * p.stride + x, p.stride, width, rows};
    return true;
}

// A tiled plane whose stored tiles of `shape` hold `rows` rows of `width`
// bytes, and whose stored bytes stay below 2^31. The counts come from the
// caller and may be anything: the product of the tile counts and the tile's
// bytes is bounded by division, so that no value can wrap it.
template <typename Byte>
bool tiledPlane(const PlaneOf<Byte>& p, TileShape shape, int64_t width, int64_t rows,
                TiledPlane* out) {
    const int64_t across = p.tilesPerRow, down = p.tileRows;
    if (p.data == nullptr || across <= 0 || down <= 0) return false;
    if (shape.order == TileOrder::kZ64x32 && across % 2 != 0) return false;
    const int64_t tileBytes = int64_t{shape.width} * shape.rows;
    if (across > (kExtentLimit - 1) / tileBytes / down) return false;
    // Both counts are below 2^31 here, so these products are exact.
    if (across * shape.width < width || down * shape.rows < rows) return false;
    *out = {p.data, across, down, shape};
    return true;
}

template <typename Byte>
bool planesOf(const FrameOf<Byte>& f, Planes<Byte>* out) {
    const int64_t w = f.width, h = f.height;
    const int64_t samples = chromaSamplesOf(w), chromaRows = chromaRowsOf(h);
    // Even and not negative, checked by the caller.
    const int64_t x = f.x, y = f.y, cx = f.x / 2, cy = f.y / 2;
    TileShape lumaTiles{}, chromaTiles{};
    if (tileShapesOf(f.format, &lumaTiles, &chromaTiles)) {
        return tiledPlane(f.plane[0], lumaTiles, x + w, y + h, &out->tiledLuma) &&
               tiledPlane(f.plane[1], chromaTiles, 2 * (cx + samples), cy + chromaRows,
                          &out->tiledPairs);
    }
    switch (f.format) {
        case FrameFormat::kNV12:
        case FrameFormat::kNV21:
            return linearPlaneAt(f.plane[0], x, y, w, h, &out->luma) &&
                   linearPlaneAt(f.plane[1], 2 * cx, cy, 2 * samples, chromaRows, &out->pairs);
        case FrameFormat::kI420:
            return linearPlaneAt(f.plane[0], x, y, w, h, &out->luma) &&
                   linearPlaneAt(f.plane[1], cx, cy, samples, chromaRows, &out->cb) &&
                   linearPlaneAt(f.plane[2], cx, cy, samples, chromaRows, &out->cr);
        case FrameFormat::kYV12:
            return linearPlaneAt(f.plane[0], x, y, w, h, &out->luma) &&
                   linearPlaneAt(f.plane[1], cx, cy, samples, chromaRows, &out->cr) &&
                   linearPlaneAt(f.plane[2], cx, cy, samples, chromaRows, &out->cb);
        case FrameFormat::kRGB565:
            return linearPlaneAt(f.plane[0], 2 * x, y, 2 * w, h, &out->pixels);
        default:
            break;
    }
    if (isRgbFormat(f.format)) {
        const int64_t bytes = bytesPerPixelOf(rgbLayoutOf(f.format));
        return linearPlaneAt(f.plane[0], bytes * x, y, bytes * w, h, &out->pixels);
    }
    return false;
}

// Rows first to first + rows - 1 of a linear plane.
template <typename Byte>
LinearPlane<Byte> band(const LinearPlane<Byte>& p, int64_t first, int64_t rows) {
    return {p.data + first * p.stride, p.stride, p.width, rows};
}

}  // namespace

int32_t bandRowsOf(FrameFormat source, bool interlacedToRgb) {
    const int32_t rows = bandRowsOf(source);
    // An interlaced frame's chroma rows take turns between the fields, so a
    // band starts on a group of four rows.
    return interlacedToRgb && rows < 4 ? 4 : rows;
}

int32_t bandRowsOf(FrameFormat source) {
    TileShape luma{}, chroma{};
    if (!tileShapesOf(source, &luma, &chroma)) return 2;
    // The Z order places a pair of tile rows together; rows of tiles start
    // a band on any tile row.
    return luma.order == TileOrder::kZ64x32 ? 2 * luma.rows : luma.rows;
}

int convertFrame(const SourceFrame& src, const DestFrame& dst, const uint8_t* clipTable) {
    return convertFrameBandWith(loadedKernels(), src, dst, clipTable, 0, src.height);
}

int convertFrameBand(const SourceFrame& src, const DestFrame& dst, const uint8_t* clipTable,
                     int32_t firstRow, int32_t rows) {
    return convertFrameBandWith(loadedKernels(), src, dst, clipTable, firstRow, rows);
}

int convertFrameBandWith(const Kernels& k, const SourceFrame& src, const DestFrame& dst,
                         const uint8_t* clipTable, int32_t firstRow, int32_t rows) {
    if (!served(src.format, dst.format)) return kRefused;
    if (src.width < 0 || src.height < 0) return kRefused;
    if (src.width != dst.width || src.height != dst.height) return kRefused;
    const int32_t origins[] = {src.x, src.y, dst.x, dst.y};
    for (const int32_t origin : origins) {
        if (origin < 0 || origin % 2 != 0) return kRefused;
    }
    const int64_t w = src.width, h = src.height;
    const int64_t first = firstRow, end = int64_t{firstRow} + rows;
    // Bands start and end on the stored source's steps, counted from its
    // first row, or with the picture: a cropped picture's first band may be
    // shorter than a step.
    const bool toRgb = isRgbFormat(dst.format);
    if (toRgb && (static_cast<uint32_t>(src.matrix) > static_cast<uint32_t>(YcbcrMatrix::kBT2020) ||
                  static_cast<uint32_t>(src.range) > static_cast<uint32_t>(YcbcrRange::kFull)))
        return kRefused;
    // The fields' chroma rows are taken in groups of four picture rows, the
    // stored frame's groups only where the crop starts one.
    if (toRgb && src.interlaced && src.y % 4 != 0) return kRefused;
    const int64_t step = bandRowsOf(src.format, toRgb && src.interlaced);
    const int64_t start = int64_t{src.y} + firstRow, stop = int64_t{src.y} + end;
    if (firstRow < 0 || rows < 0 || end > h) return kRefused;
    if ((start % step != 0 && firstRow != 0) || (stop % step != 0 && end != h)) return kRefused;
    if (w == 0 || h == 0 || rows == 0) return kDone;

    Planes<const uint8_t> in;
    Planes<uint8_t> out;
    if (!planesOf(src, &in) || !planesOf(dst, &out)) return kRefused;
    if (dst.format == FrameFormat::kRGB565 && clipTable == nullptr) return kRefused;

    // The chroma rows that serve the band's luma rows: the band starts on an
    // even row, and one that ends with an odd picture takes its last chroma
    // row too.
    const int64_t chromaFirst = first / 2;
    const int64_t chromaRows = (end + 1) / 2 - chromaFirst;
    const int64_t chromaBytes = 2 * chromaSamplesOf(w) * chromaRowsOf(h);
    // The whole frame's bytes, whatever the band, so that every band takes
    // the same kind of stores.
    const int64_t frameBytes = dst.format == FrameFormat::kRGB565 ? 2 * w * h
                               : toRgb ? bytesPerPixelOf(rgbLayoutOf(dst.format)) * w * h
                                       : w * h + chromaBytes;
    const auto lumaBand = [&](const auto& p) { return band(p, first, rows); };
    const auto chromaBand = [&](const auto& p) { return band(p, chromaFirst, chromaRows); };

    if (toRgb) {
        YcbcrRows from{YcbcrRows::kPairs};
        if (isTiledFormat(src.format)) {
            from.kind = YcbcrRows::kTiled;
            from.tiledLuma = in.tiledLuma;
            from.tiledPairs = in.tiledPairs;
            from.originX = src.x;
            from.originY = src.y;
        } else {
            from.kind = isPlanar(src.format) ? YcbcrRows::kPlanar : YcbcrRows::kPairs;
            from.luma = lumaBand(in.luma);
            from.pairs = chromaBand(in.pairs);
            from.cb = chromaBand(in.cb);
            from.cr = chromaBand(in.cr);
        }
        const RgbCoefficients c =
            rgbCoefficientsFor(src.matrix, src.range, src.format == FrameFormat::kNV21);
        ycbcrToRgb(k, rgbLayoutOf(dst.format), c, src.interlaced, from, w, first, rows, out.pixels,
                   frameBytes);
        return kDone;
    }
    if (isTiledFormat(src.format)) {
        const bool zOrder = in.tiledLuma.tile.order == TileOrder::kZ64x32;
        const bool cropped = src.x != 0 || src.y != 0;
        if (dst.format == FrameFormat::kRGB565) {
            if (zOrder && !cropped) {
                tilesToRgb565(k, in.tiledLuma, in.tiledPairs, w, first, rows, out.pixels.data,
                              out.pixels.stride, clipTable, frameBytes);
            } else {
                tileGroupsToRgb565(k, in.tiledLuma, in.tiledPairs, w, first, rows, out.pixels.data,
                                   out.pixels.stride, clipTable, frameBytes, src.x, src.y);
            }
            return kDone;
        }
        const DetileJob luma{in.tiledLuma,
                             w,
                             first,
                             rows,
                             DetileTarget{out.luma.data, nullptr, out.luma.stride, false},
                             src.x,
                             src.y};
        DetileTarget chromaTo{out.pairs.data, nullptr, out.pairs.stride, false};
        chromaTo.swap = dst.format == FrameFormat::kNV21;
        if (isPlanar(dst.format)) {
            // Split targets place rows by twice their stride.
            chromaTo = DetileTarget{out.cb.data, out.cr.data, 2 * out.cb.stride, true,
                                    out.cr.stride == out.cb.stride ? 0 : 2 * out.cr.stride};
        }
        const DetileJob chroma{
            in.tiledPairs, 2 * chromaSamplesOf(w), chromaFirst, chromaRows, chromaTo, src.x,
            src.y / 2};
        detileFrame(k, luma, chroma, frameBytes);
        return kDone;
    }

    const SourceRows luma = lumaBand(in.luma);
    // Semi-planar sources by the order of their pairs: the first byte of an
    // NV21 pair is Cr.
    const bool crFirst = src.format == FrameFormat::kNV21;
    const DestRows outFirst = chromaBand(crFirst ? out.cr : out.cb);
    const DestRows outSecond = chromaBand(crFirst ? out.cb : out.cr);
    if (dst.format == FrameFormat::kRGB565) {
        const DestRows pixels = lumaBand(out.pixels);
        if (src.format == FrameFormat::kNV12) {
            semiPlanarToRgb565(k, Rgb565Rule::kCbCr, luma, chromaBand(in.pairs), false, pixels,
                               clipTable, frameBytes);
        } else if (crFirst) {
            swappedToRgb565(k, luma, chromaBand(in.pairs), pixels, clipTable, frameBytes);
        } else {
            planarToRgb565(k, luma, chromaBand(in.cb), chromaBand(in.cr), pixels, clipTable,
                           frameBytes);
        }
        return kDone;
    }
    const DestRows outLuma = lumaBand(out.luma);
    if (src.format == dst.format) {
        const bool planar = isPlanar(src.format);
        const SourceRows planes[] = {luma, chromaBand(planar ? in.cb : in.pairs),
                                     chromaBand(in.cr)};
        const DestRows to[] = {outLuma, chromaBand(planar ? out.cb : out.pairs),
                               chromaBand(out.cr)};
        copyFrame(k, planes, to, planar ? 3 : 2, frameBytes);
    } else if (isSemiPlanar(src.format) && isSemiPlanar(dst.format)) {
        semiPlanarSwapped(k, luma, chromaBand(in.pairs), outLuma, chromaBand(out.pairs),
                          frameBytes);
    } else if (isSemiPlanar(src.format)) {
        semiPlanarToPlanar(k, luma, chromaBand(in.pairs), outLuma, outFirst, outSecond, frameBytes);
    } else if (isSemiPlanar(dst.format)) {
        // An NV21 destination takes Cr first.
        const bool toCrFirst = dst.format == FrameFormat::kNV21;
        planarToSemiPlanar(k, luma, chromaBand(toCrFirst ? in.cr : in.cb),
                           chromaBand(toCrFirst ? in.cb : in.cr), outLuma, chromaBand(out.pairs),
                           frameBytes);
    } else {
        const SourceRows planes[] = {luma, chromaBand(in.cb), chromaBand(in.cr)};
        const DestRows to[] = {outLuma, chromaBand(out.cb), chromaBand(out.cr)};
        copyFrame(k, planes, to, 3, frameBytes);
    }
    return kDone;
}

}  // namespace quillon
