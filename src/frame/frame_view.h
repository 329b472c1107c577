// Frames as views: where each plane of a frame lies and how its rows are
// spaced, with nothing of the records, format codes or placement rules that
// the exported routes work out from them. Everything below the exported
// functions takes frames in this form, so that a caller whose buffers place
// the planes their own way (a GStreamer buffer with its offsets and strides,
// a file dump) hands them in as they are.
#ifndef QUILLON_FRAME_FRAME_VIEW_H
#define QUILLON_FRAME_FRAME_VIEW_H

#include <stdint.h>

#include "frame/tile_layout.h"

namespace quillon {

// The frame layouts a view can describe. The picture is YCbCr 4:2:0: one
// chroma sample of each kind for every 2 x 2 luma samples.
enum class FrameFormat : int32_t {
    // Semi-planar, Cb first, each plane stored in 64 x 32 macro-tiles
    // (GStreamer's NV12_64Z32, V4L2's NV12MT): plane 0 the luma tiles,
    // plane 1 the tiles of the chroma pairs, each anywhere in memory.
    kNV12Tiled = 1,
    // Semi-planar, Cb first: plane 0 luma, plane 1 rows of Cb, Cr pairs.
    kNV12 = 2,
    // Planar: plane 0 luma, plane 1 Cb, plane 2 Cr.
    kI420 = 3,
    // Planar: plane 0 luma, plane 1 Cr, plane 2 Cb.
    kYV12 = 4,
    // 16-bit pixels, red in bits 15..11, low byte first: plane 0 only.
    kRGB565 = 5,
    // Semi-planar, Cr first: plane 0 luma, plane 1 rows of Cr, Cb pairs.
    kNV21 = 6,
    // Semi-planar, Cb first, each plane stored in rows of tiles left to right
    // (tileShapesOf gives their sizes): GStreamer's NV12_16L32S (V4L2's
    // MM21), NV12_4L4 (VT12), NV12_32L32 (ST12) and NV12_8L128 (NA12), and
    // V4L2's 16 x 16 layout of VM12 and HM12, which GStreamer does not name.
    kNV12_16L32S = 7,
    kNV12_4L4 = 8,
    kNV12_32L32 = 9,
    kNV12_8L128 = 10,
    kNV12_16L16 = 11,
    // RGB in the source's colours (its matrix and range), one plane of
    // pixels in GStreamer's byte orders: 4 bytes a pixel for kRGBx to kABGR
    // (x and A are 255), 3 for kRGB and kBGR, and 16-bit words, low byte
    // first, for kRGB16 (red in bits 15..11) and kBGR16 (blue there).
    kRGBx = 12,
    kBGRx = 13,
    kxRGB = 14,
    kxBGR = 15,
    kRGBA = 16,
    kBGRA = 17,
    kARGB = 18,
    kABGR = 19,
    kRGB = 20,
    kBGR = 21,
    kRGB16 = 22,
    kBGR16 = 23,
};

constexpr bool isRgbFormat(FrameFormat f) {
    return f >= FrameFormat::kRGBx && f <= FrameFormat::kBGR16;
}

// The colours a YCbCr frame's samples stand for, which RGB outputs take.
enum class YcbcrMatrix : int32_t { kBT601 = 0, kBT709 = 1, kBT2020 = 2 };
enum class YcbcrRange : int32_t { kLimited = 0, kFull = 1 };

// The tiles of a tiled format's luma and chroma planes; false for a format
// that is not tiled. For the 16 x 16 layout both planes take 16 x 16-byte
// tiles, so that a chroma tile covers 16 x 32 pixels: V4L2 describes its
// planes as laid out alike. (The DRM modifier's comment can be read as
// 16 x 8 chroma tiles; decoders that hand out VM12 and HM12 follow V4L2.)
constexpr bool tileShapesOf(FrameFormat f, TileShape* luma, TileShape* chroma) {
    TileShape y{TileOrder::kLinear, 0, 0}, c{TileOrder::kLinear, 0, 0};
    switch (f) {
        case FrameFormat::kNV12Tiled:
            y = c = kZTiles;
            break;
        case FrameFormat::kNV12_16L32S:
            y = {TileOrder::kLinear, 16, 32};
            c = {TileOrder::kLinear, 16, 16};
            break;
        case FrameFormat::kNV12_4L4:
            y = c = {TileOrder::kLinear, 4, 4};
            break;
        case FrameFormat::kNV12_32L32:
            y = c = {TileOrder::kLinear, 32, 32};
            break;
        case FrameFormat::kNV12_8L128:
            y = c = {TileOrder::kLinear, 8, 128};
            break;
        case FrameFormat::kNV12_16L16:
            y = c = {TileOrder::kLinear, 16, 16};
            break;
        default:
            return false;
    }
    *luma = y;
    *chroma = c;
    return true;
}

constexpr bool isTiledFormat(FrameFormat f) {
    TileShape y{}, c{};
    return tileShapesOf(f, &y, &c);
}

// One plane of a frame as its buffer holds it.
//
// A linear plane is its first row's first byte and `stride`, the bytes from
// one row's start to the next's (positive, at least the row's bytes).
//
// A tiled plane is its first tile's first byte and its stored tile counts:
// `tilesPerRow` tiles in each stored tile row and `tileRows` tile rows, the
// tiles of the size its format gives (tileShapesOf). A plane of rows of
// tiles stores its tile rows one after the other, each its tiles left to
// right. For the 64 x 32 Z order, tilesPerRow is even, as the layout stores
// tiles in pairs of columns, and the
// stored counts, not the picture, decide how the tiles are ordered: pairs of
// tile rows are stored in Z-ordered blocks of four tiles, and an odd last
// tile row follows them left to right. This is the geometry GStreamer
// encodes in such a plane's stride (GST_VIDEO_TILE_X_TILES and
// GST_VIDEO_TILE_Y_TILES). `stride` is not read for a tiled plane.
template <typename Byte>
struct PlaneOf {
    Byte* data = nullptr;
    int64_t stride = 0;
    int32_t tilesPerRow = 0;
    int32_t tileRows = 0;
};

// A frame: its layout, the picture's size in pixels and its planes in the
// order the layout names them (a YV12 frame's plane 1 is Cr).
//
// Each plane holds the samples the stored frame holds, also for odd sizes:
// a luma row of `width` bytes for each of `height` rows; a chroma row for
// every two luma rows, rounded up, with a sample (planar) or a pair
// (semi-planar) for every two columns, rounded up. That is the frame
// GStreamer and YUV4MPEG2 files store.
//
// `x` and `y` place the picture's top-left pixel inside the stored planes
// (a crop): both even, since each chroma sample serves 2 x 2 pixels, and
// the planes must hold the picture from there. On tiled planes they may
// fall anywhere inside a tile.
template <typename Byte>
struct FrameOf {
    FrameFormat format = FrameFormat::kNV12;
    int32_t width = 0;
    int32_t height = 0;
    PlaneOf<Byte> plane[3];
    int32_t x = 0;
    int32_t y = 0;
    // Read from a YCbCr source converted to an RGB format.
    YcbcrMatrix matrix = YcbcrMatrix::kBT601;
    YcbcrRange range = YcbcrRange::kLimited;
    // Interlaced 4:2:0 (read from a source converted to an RGB format):
    // chroma rows alternate between the two fields, so luma row y takes
    // chroma row 2 (y / 4) + y % 2, that of its own field.
    bool interlaced = false;
};

using SourcePlane = PlaneOf<const uint8_t>;
using DestPlane = PlaneOf<uint8_t>;
// A frame that is only read.
using SourceFrame = FrameOf<const uint8_t>;
// A frame that is written.
using DestFrame = FrameOf<uint8_t>;

// The chroma a stored frame of a picture this high or wide holds: chroma
// rows, and samples of each kind per row (pairs, for semi-planar rows).
inline int64_t chromaRowsOf(int64_t height) { return (height + 1) / 2; }
inline int64_t chromaSamplesOf(int64_t width) { return (width + 1) / 2; }

// A linear plane as the walks take it: the part of the plane a call reads or
// writes, `width` bytes of each of `rows` rows, `stride` bytes apart.
template <typename Byte>
struct LinearPlane {
    Byte* data;
    int64_t stride;
    int64_t width;
    int64_t rows;
};

// A tiled plane as the walks take it: the stored tiles, their counts and
// their shape; the walks are told which rows and bytes of it to read.
struct TiledPlane {
    const uint8_t* data;
    int64_t tilesPerRow;
    int64_t tileRows;
    TileShape tile = kZTiles;
};

}  // namespace quillon

#endif  // QUILLON_FRAME_FRAME_VIEW_H
