// Frames as views: where each plane of a frame lies and how its rows are
// spaced, with nothing of the records, format codes or placement rules that
// the exported routes work out from them. Everything below the exported
// functions takes frames in this form, so that a caller whose buffers place
// the planes their own way (a GStreamer buffer with its offsets and strides,
// a file dump) hands them in as they are.
#ifndef QUILLON_FRAME_FRAME_VIEW_H
#define QUILLON_FRAME_FRAME_VIEW_H

#include <stdint.h>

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
};

// One plane of a frame as its buffer holds it.
//
// A linear plane is its first row's first byte and `stride`, the bytes from
// one row's start to the next's (positive, at least the row's bytes).
//
// A tiled plane is its first tile's first byte and its stored tile counts:
// `tilesPerRow` tiles of 64 x 32 bytes in each stored tile row (even, as the
// layout stores them in pairs of columns) and `tileRows` tile rows. The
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
template <typename Byte>
struct FrameOf {
    FrameFormat format = FrameFormat::kNV12;
    int32_t width = 0;
    int32_t height = 0;
    PlaneOf<Byte> plane[3];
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

// A tiled plane as the walks take it: the stored tiles and their counts; the
// walks are told which rows and bytes of it to read.
struct TiledPlane {
    const uint8_t* data;
    int64_t tilesPerRow;
    int64_t tileRows;
};

}  // namespace quillon

#endif  // QUILLON_FRAME_FRAME_VIEW_H
