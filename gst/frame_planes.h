// Where a mapped GStreamer frame's planes lie and how far each may be read
// or written, checked against the picture its caps describe before a single
// byte is touched.
#ifndef QUILLON_GST_FRAME_PLANES_H
#define QUILLON_GST_FRAME_PLANES_H

#include <gst/video/video.h>
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "formats.h"
#include "quillon/frame.h"

namespace qgst {

struct Plane {
    uint8_t* data = nullptr;
    // Bytes from one row to the next; for a tiled plane, bytes from one row
    // of tiles to the next (a tile's bytes x the tiles stored per row).
    size_t stride = 0;
    size_t rowBytes = 0;   // bytes of picture in each row
    size_t rows = 0;       // rows of picture (tile rows for a tiled plane)
    size_t available = 0;  // mapped bytes from `data` on
    // Tiled planes only: the tile counts GStreamer packs into the stride.
    int tilesPerRow = 0;
    int tileRows = 0;
};

// A frame's planes in component order: luma, then the chroma pairs (NV12,
// NV21 and the tiled layouts) or Cb and Cr (I420 and YV12, whatever their
// order in memory), or the one RGB plane.
struct FramePlanes {
    Format format = Format::None;
    int width = 0;
    int height = 0;
    int count = 0;
    Plane plane[3];
    // A source's colours and fields, which an RGB output is converted by.
    QuillonMatrix matrix = QUILLON_MATRIX_BT601;
    QuillonRange range = QUILLON_RANGE_LIMITED;
    bool interlaced = false;
};

// Fills the planes of `out` from a frame mapped as `format` at width x
// height, leaving its colours and fields as they were, and returns
// an empty string, or returns what is wrong: a plane that lies outside its
// mapping, a stride shorter than a row, tile counts that do not cover the
// picture, a frame of another size.
std::string describeFrame(const GstVideoFrame& frame, Format format, int width, int height,
                          FramePlanes* out);

// Whether the frame lies as GStreamer lays out `info` by default: the planes
// at the default offsets and strides of one buffer, so that the bytes
// between them are the frame's own padding.
bool hasDefaultLayout(const GstVideoFrame& frame, const GstVideoInfo& info);

// Zeroes every byte of a default-layout frame that is not picture: the ends
// of rows and the rows after each plane's last up to the next plane.
void zeroPadding(const GstVideoFrame& frame, const GstVideoInfo& info, const FramePlanes& planes);

}  // namespace qgst

#endif  // QUILLON_GST_FRAME_PLANES_H
