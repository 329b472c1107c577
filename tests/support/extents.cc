#include "support/extents.h"

#include <algorithm>

#include "support/layouts.h"

namespace qtest {

namespace {

// Wide enough that no product or sum of the fields below wraps, so that a
// request is judged by its true extents.
using Wide = __int128;

constexpr Wide kLimit = Wide{1} << 31;

int64_t low32(uint64_t field) { return static_cast<int32_t>(static_cast<uint32_t>(field)); }

bool isPowerOfTwo(int64_t p) { return p >= 1 && (p & (p - 1)) == 0; }

Wide roundUpWide(Wide v, Wide p) { return (v + p - 1) / p * p; }

bool isPlanar(int32_t format) { return format == YUV420P || format == YVU420P; }

// Every value reaches below the limit.
bool fit(std::initializer_list<Wide> values) {
    for (Wide v : values) {
        if (v < 0 || v >= kLimit) return false;
    }
    return true;
}

Wide rowsEndWide(Wide start, Wide stride, Wide rows, Wide width) {
    return rows > 0 && width > 0 ? start + (rows - 1) * stride + width : 0;
}

constexpr FrameExtents kRefused{true, 0, 0, false};

FrameExtents accepted(Wide source, Wide destination, bool readsTable = false) {
    return {false, static_cast<int64_t>(source), static_cast<int64_t>(destination), readsTable};
}

// Tiled planes of W bytes per row: the whole stored plane, and the part a
// reader of its first `rows` rows needs.
Wide tiledBytes(Wide W, Wide storedRows) {
    if (W <= 0 || storedRows <= 0) return 0;
    return (storedRows + 31) / 32 * 2 * ((W + 127) / 128) * 2048;
}

// Stored number of tile (c, r) in a plane of T tiles per row and R tile rows:
// pairs of rows in blocks of four tiles (upper row first in even blocks,
// lower row first in odd ones), an unpaired last row left to right.
Wide storedNumber(Wide c, Wide r, Wide T, Wide R) {
    if (R % 2 == 1 && r == R - 1) return r * T + c;
    const Wide block = c / 2, pair = r / 2;
    const bool upper = r % 2 == 0;
    const bool upperFirst = block % 2 == 0;
    return pair * 2 * T + 4 * block + (upper == upperFirst ? 0 : 2) + c % 2;
}

// One past the last byte a reader of the first `rows` rows of a tiled plane
// of W bytes per row, tiled with `storedRows` rows, needs. The tile stored
// last among those holding such bytes lies in the last block of the last
// pair that holds any, so only its four tiles can end the read.
Wide tiledReadEndWide(Wide W, Wide storedRows, Wide rows) {
    if (W <= 0 || rows <= 0) return 0;
    const Wide M = (W + 63) / 64, T = 2 * ((W + 127) / 128), R = (storedRows + 31) / 32;
    const Wide lastRow = (rows + 31) / 32 - 1;
    Wide end = 0;
    for (Wide c = M - 2; c < M; ++c) {
        for (Wide r = lastRow - 1; r <= lastRow; ++r) {
            if (c < 0 || r < 0) continue;
            const Wide bytes = std::min<Wide>(W - 64 * c, 64);
            const Wide taken = std::min<Wide>(rows - 32 * r, 32);
            end = std::max(end, storedNumber(c, r, T, R) * 2048 + (taken - 1) * 64 + bytes);
        }
    }
    return end;
}

FrameExtents planarToSp(const ColorConvertParams& src, const ColorConvertParams& dst) {
    const Wide W = low32(src.cropWidth), H = low32(src.cropHeight);
    const int64_t alignment = dst.planeAlignment;
    if (W < 0 || H < 0 || !isPowerOfTwo(alignment) || !isPlanar(src.format)) return kRefused;
    // Packed planes: luma, then the two chroma halves of a quarter each.
    const Wide luma = W * H, quarter = luma / 4;
    const Wide chroma = roundUpWide(luma, alignment);
    const Wide written = std::max(luma, quarter > 0 ? chroma + 2 * quarter : Wide{0});
    if (!fit({luma, chroma, chroma + 2 * quarter})) return kRefused;
    return accepted(luma + 2 * quarter, written);
}

FrameExtents planarToSp128m(const ColorConvertParams& src) {
    const Wide w = low32(src.width), h = low32(src.height);
    const Wide W = low32(src.cropWidth), H = low32(src.cropHeight);
    if (w < 0 || h < 0 || W < 0 || H < 0 || W > w || H > h || !isPlanar(src.format)) {
        return kRefused;
    }
    // YVU420P places its second plane by its 16-aligned chroma stride.
    const Wide stride = src.format == YVU420P ? roundUpWide(w / 2, 16) : w / 2;
    const Wide second = src.format == YVU420P ? w * h + stride * h / 2 : w * h + w * h / 4;
    const Wide frame = roundUpWide(W, 128) * (roundUpWide(H, 32) + roundUpWide((H + 1) / 2, 16));
    const Wide read = std::max(rowsEndWide(0, w, H, W), rowsEndWide(second, stride, H / 2, W / 2));
    if (!fit({w * h, stride * h, second, read, frame})) return kRefused;
    return accepted(static_cast<Wide>(
                        planarRegionEnd(static_cast<size_t>(w), static_cast<size_t>(h), src.format,
                                        static_cast<size_t>(W), static_cast<size_t>(H))),
                    frame);
}

FrameExtents sp128mToPlanar(const ColorConvertParams& src, const ColorConvertParams& dst) {
    const Wide W = low32(src.cropWidth), H = low32(src.cropHeight);
    const Wide w = low32(dst.width), h = low32(dst.height);
    if (W < 0 || H < 0 || w < 0 || h < 0 || W > w || H > h || !isPlanar(dst.format)) {
        return kRefused;
    }
    const Wide stride = roundUpWide(W, 128), lumaRows = roundUpWide(H, 32);
    const Wide read = std::max(rowsEndWide(0, stride, H, W),
                               rowsEndWide(lumaRows * stride, stride, H / 2, W / 2 * 2));
    const Wide cStride = dst.format == YVU420P ? roundUpWide(w / 2, 16) : w / 2;
    const Wide second = dst.format == YVU420P ? w * h + cStride * h / 2 : w * h + w * h / 4;
    const Wide written =
        std::max(rowsEndWide(0, w, H, W), rowsEndWide(second, cStride, H / 2, W / 2));
    if (!fit({stride * (lumaRows + H / 2), read, w * h, cStride * h, second, written})) {
        return kRefused;
    }
    return accepted(read, static_cast<Wide>(planarRegionEnd(
                              static_cast<size_t>(w), static_cast<size_t>(h), dst.format,
                              static_cast<size_t>(W), static_cast<size_t>(H))));
}

FrameExtents ytToPlanar(const ColorConvertParams& src, const ColorConvertParams& dst) {
    const Wide w = low32(src.width), h = low32(src.height);
    const Wide W = low32(src.cropWidth), H = low32(src.cropHeight);
    const int64_t alignment = dst.planeAlignment;
    if (w < 0 || h < 0 || W < 0 || H < 0 || !isPowerOfTwo(alignment) || W > w || H > h) {
        return kRefused;
    }
    // Chroma at the whole luma plane rounded up to 4096, rows of the crop's
    // pairs rounded up to 64; out to packed YUV420P of the crop.
    const Wide pairs = W / 2, rows = H / 2;
    const Wide chroma = roundUpWide(w * h, 4096);
    const Wide read = std::max(rowsEndWide(0, w, H, W),
                               rowsEndWide(chroma, roundUpWide(2 * pairs, 64), rows, 2 * pairs));
    const Wide luma = W * H;
    const Wide cr = roundUpWide(luma, alignment) + luma / 4;
    const Wide written = std::max(luma, rows * pairs > 0 ? cr + rows * pairs : Wide{0});
    if (!fit({chroma, read, cr + rows * pairs})) return kRefused;
    return accepted(read, written);
}

// RGB565 crop sizes are read whole, the rest through their low 32 bits.
bool cropsTooLarge(const ColorConvertParams& src) {
    return src.cropWidth >= (uint64_t{1} << 31) || src.cropHeight >= (uint64_t{1} << 31);
}

FrameExtents sp128mToRgb(const ColorConvertParams& src, const ColorConvertParams& dst) {
    if (src.cropLeft % 2 != 0 || src.cropWidth != dst.cropWidth ||
        src.cropHeight != dst.cropHeight || cropsTooLarge(src)) {
        return kRefused;
    }
    const Wide W = static_cast<Wide>(src.cropWidth), H = static_cast<Wide>(src.cropHeight);
    if (W == 0 || H == 0) return accepted(0, 0);
    const Wide stride = roundUpWide(static_cast<uint32_t>(src.width), 128);
    const Wide lumaRows = roundUpWide(static_cast<uint32_t>(src.height), 32);
    const Wide left = low32(src.cropLeft), top = low32(src.cropTop);
    const Wide pitch = low32(dst.width), dstLeft = low32(dst.cropLeft), dstTop = low32(dst.cropTop);
    if (left < 0 || top < 0 || pitch < 0 || dstLeft < 0 || dstTop < 0) return kRefused;
    // Every row reads its luma and the chroma row of its pair of frame rows,
    // up to the end of its last pair.
    const Wide last = top + H - 1;
    const Wide lumaEnd = last * stride + left + W;
    const Wide chromaEnd = lumaRows * stride + last / 2 * stride + left + roundUpWide(W, 2);
    const Wide written = 2 * ((dstTop + H - 1) * pitch + dstLeft + W);
    if (!fit({stride, lumaRows, lumaEnd, chromaEnd, written})) return kRefused;
    return accepted(std::max(lumaEnd, chromaEnd), written, true);
}

FrameExtents tiledToRgb(const ColorConvertParams& src, const ColorConvertParams& dst) {
    if (dst.width % 4 != 0 || src.cropWidth != dst.cropWidth || src.cropHeight != dst.cropHeight ||
        src.cropLeft != 0 || src.cropTop != 0 || dst.cropLeft != 0 || dst.cropTop != 0 ||
        cropsTooLarge(src)) {
        return kRefused;
    }
    const Wide W = static_cast<Wide>(src.cropWidth), H = static_cast<Wide>(src.cropHeight);
    if (W == 0 || H == 0) return accepted(0, 0);
    // The chroma tiles follow the luma tiles of the crop, from a multiple of
    // 8192, with a tile row for every two luma tile rows.
    const Wide chroma = roundUpWide(tiledBytes(W, H), 8192);
    const Wide storedChroma = tiledBytes(W, (H + 63) / 64 * 32);
    if (!fit({chroma + storedChroma, 2 * W * H})) return kRefused;
    // An odd width reads the whole pair of its last column.
    const Wide read = std::max(tiledReadEndWide(W, H, H),
                               chroma + tiledReadEndWide(W + W % 2, (H + 1) / 2, (H + 1) / 2));
    return accepted(read, 2 * W * H, true);
}

FrameExtents detile(const ColorConvertParams& src, const ColorConvertParams& dst) {
    const Wide w = low32(src.width), h = low32(src.height);
    const Wide W = low32(src.cropWidth), H = low32(src.cropHeight);
    const int64_t alignment = dst.planeAlignment;
    if (w < 0 || h < 0 || W < 0 || H < 0 || !isPowerOfTwo(alignment)) return kRefused;
    // The stored chroma plane has a row for every two luma rows, an odd last
    // one included; only rows with both luma rows in the crop are copied.
    const Wide rows = H / 2, storedRows = (H + 1) / 2;
    const Wide tiledChroma = roundUpWide(w * h, 8192);
    const Wide linearChroma = roundUpWide(W * H, alignment);
    if (!fit(
            {tiledChroma + tiledBytes(W, storedRows), tiledBytes(W, H), linearChroma + W * rows})) {
        return kRefused;
    }
    // The chroma plane may not start inside the luma tiles.
    if (tiledChroma < tiledBytes(W, H)) return kRefused;
    Wide read = tiledReadEndWide(W, H, H);
    if (rows > 0 && W > 0)
        read = std::max(read, tiledChroma + tiledReadEndWide(W, storedRows, rows));
    Wide written = W * H;
    if (rows > 0 && W > 0) {
        if (isPlanar(dst.format)) {
            // Two packed planes, rows (r * W) / 2 from each plane's start.
            if (W / 2 > 0) {
                written =
                    std::max(written, linearChroma + rows * W / 2 + (rows - 1) * W / 2 + W / 2);
            }
        } else {
            written = std::max(written, linearChroma + rows * W);
        }
    }
    return accepted(read, written);
}

}  // namespace

Route routeOf(int32_t from, int32_t to) {
    if (from == NV12Tile && to == RGB565) return Route::kNV12TileToRGB;
    if (isPlanar(from) && to == SP128M) return Route::kPtoSP128M;
    if (isPlanar(from) && to == SP) return Route::kPtoSP;
    if (from == SP128M && isPlanar(to)) return Route::kSP128MtoP;
    if (from == SP128M && to == RGB565) return Route::kSP128MtoRGB;
    if (from == YT && to == YUV420P) return Route::kYTtoP;
    if (from == NV12Tile) return Route::kDetile;
    return Route::kNone;
}

FrameExtents frameExtents(Route route, const ColorConvertParams& src,
                          const ColorConvertParams& dst) {
    switch (route) {
        case Route::kPtoSP:
            return planarToSp(src, dst);
        case Route::kPtoSP128M:
            return planarToSp128m(src);
        case Route::kSP128MtoP:
            return sp128mToPlanar(src, dst);
        case Route::kYTtoP:
            return ytToPlanar(src, dst);
        case Route::kSP128MtoRGB:
            return sp128mToRgb(src, dst);
        case Route::kNV12TileToRGB:
            return tiledToRgb(src, dst);
        case Route::kDetile:
            return detile(src, dst);
        case Route::kNone:
            break;
    }
    return kRefused;
}

bool refusedWith(const FrameExtents& e, const ColorConvertParams& src,
                 const ColorConvertParams& dst, const unsigned char* clipTable) {
    return e.refused || (e.source > 0 && src.buffer == nullptr) ||
           (e.destination > 0 && dst.buffer == nullptr) || (e.readsTable && clipTable == nullptr);
}

int64_t tiledReadExtent(int64_t width, int64_t storedRows, int64_t rows) {
    return static_cast<int64_t>(tiledReadEndWide(width, storedRows, rows));
}

RowExtents interleaveExtents(int n, int format) {
    if (n < 0 || !isPlanar(format)) return {true, {0, 0}, {0, 0}};
    return {false, {n / 2 * 2, 0}, {n / 2 * 2, 0}};
}

RowExtents interleaveByLineExtents(int n) {
    if (n < 0) return {true, {0, 0}, {0, 0}};
    return {false, {n, n}, {2 * int64_t{n}, 0}};
}

RowExtents deinterleaveExtents(int n) {
    if (n < 0) return {true, {0, 0}, {0, 0}};
    return {false, {n / 2 * 2, 0}, {n / 2, n / 2}};
}

RowExtents rgbRowExtents(unsigned long count) {
    const int64_t n = static_cast<int64_t>(count);
    return {false, {n, (n + 1) / 2 * 2}, {2 * n, 0}};
}

RowExtents tileBlockExtents(unsigned long blockWidth, unsigned long blockHeight,
                            unsigned long stride) {
    if (blockWidth == 0 || blockHeight == 0) return {false, {0, 0}, {0, 0}};
    const int64_t w = static_cast<int64_t>(blockWidth), h = static_cast<int64_t>(blockHeight);
    // Tile rows are 64 bytes apart; each chroma row serves two luma rows.
    return {false,
            {(h - 1) * 64 + w, ((h + 1) / 2 - 1) * 64 + (w + 1) / 2 * 2},
            {(h - 1) * static_cast<int64_t>(stride) + 2 * w, 0}};
}

}  // namespace qtest
