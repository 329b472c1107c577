// What quillonconvert's tests expect of a frame, computed apart from the
// element: GStreamer's own converter for YCbCr, the library's rule for one
// pixel for RGB, on pictures read as GStreamer describes their formats; and
// buffers made as GStreamer and decoders make them.
#ifndef QUILLON_GST_TESTS_EXPECTED_FRAMES_H
#define QUILLON_GST_TESTS_EXPECTED_FRAMES_H

#include <gst/allocators/gstdmabuf.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "rgb/rgb_rows.h"

namespace qgsttest {

struct Size {
    int width;
    int height;
};

std::string sizeName(Size s);

// GStreamer's default layout of a progressive frame.
GstVideoInfo infoFor(GstVideoFormat format, Size s);

std::vector<uint8_t> randomBytes(size_t n, uint32_t seed);
GstBuffer* bufferOf(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> bytesOf(GstBuffer* b);

// GStreamer's own conversion of a default-layout buffer into a zeroed
// default-layout buffer: what videoconvert writes, with zero where it
// writes nothing.
std::vector<uint8_t> gstConverted(const std::vector<uint8_t>& input, const GstVideoInfo& in,
                                  const GstVideoInfo& out);

// A picture's samples, each plane `width` (or chroma) samples a row.
struct Picture {
    int width = 0, height = 0, chromaWidth = 0, chromaHeight = 0;
    std::vector<uint8_t> y, cb, cr;
};

// The picture a buffer of `in` holds, as GStreamer describes the format: a
// linear frame's components where GStreamer's frame places them (also for
// interlaced frames, whose planes GStreamer lays out apart), a tiled one as
// GStreamer's converter de-tiles it.
Picture pictureOf(const std::vector<uint8_t>& bytes, const GstVideoInfo& in);

struct Colours {
    quillon::YcbcrMatrix matrix;
    quillon::YcbcrRange range;
};

// What the element promises for an RGB output, a whole buffer of
// GStreamer's default layout with zero padding: each pixel by the library's
// rule for one pixel in the stream's matrix and range, from the chroma pair
// of its 2 x 2 block or, interlaced, of its own field's (luma row r takes
// chroma row 2 (r / 4) + r % 2, the last one past the picture's end).
std::vector<uint8_t> rgbOf(const Picture& p, GstVideoFormat format, Colours colours,
                           bool interlaced = false);

// GStreamer's default for a stream that names no colorimetry: BT.601 up to
// 576 rows, BT.709 above, limited range.
Colours defaultColours(Size s);

// A buffer of GStreamer's dmabuf allocator, as a decoder exports its frames:
// a memfd for each piece of `bytes` that `cuts` start, each wrapped whole.
GstBuffer* dmabufOf(GstAllocator* allocator, const std::vector<uint8_t>& bytes,
                    const std::vector<size_t>& cuts = {0});

}  // namespace qgsttest

#endif  // QUILLON_GST_TESTS_EXPECTED_FRAMES_H
