/*
 * Builds the reference side of the tests: input bytes, GStreamer buffers around them, and the
 * output a conversion should give. YCbCr expectations come straight from GStreamer's converter.
 * RGB ones take two steps: pictureOf reads a frame into plain Y, Cb and Cr planes, and rgbOf then
 * turns those into pixels one at a time. Failed checks are recorded through gtest, so these
 * helpers must run inside a test. Returned GstBuffers belong to the caller, who must unref them.
 */
#include "expected_frames.h"

#include <gtest/gtest.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <random>

namespace qgsttest {

std::string sizeName(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

GstVideoInfo infoFor(GstVideoFormat format, Size s) {
    GstVideoInfo info;
    // Initialises the whole structure itself, so info may start out uninitialised.
    gst_video_info_set_format(&info, format, guint(s.width), guint(s.height));
    return info;
}

std::vector<uint8_t> randomBytes(size_t n, uint32_t seed) {
    // The standard fixes mt19937's sequence, so a seed gives the same bytes on every platform and
    // a failure can be repeated.
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = uint8_t(rng());
    return v;
}

GstBuffer* bufferOf(const std::vector<uint8_t>& bytes) {
    GstBuffer* b = gst_buffer_new_allocate(nullptr, bytes.size(), nullptr);
    gst_buffer_fill(b, 0, bytes.data(), bytes.size());
    return b;
}

std::vector<uint8_t> bytesOf(GstBuffer* b) {
    // The size sums all memories of the buffer and the extract runs across them, so a frame split
    // by dmabufOf comes back as one piece.
    std::vector<uint8_t> v(gst_buffer_get_size(b));
    gst_buffer_extract(b, 0, v.data(), v.size());
    return v;
}

std::vector<uint8_t> gstConverted(const std::vector<uint8_t>& input, const GstVideoInfo& in,
                                  const GstVideoInfo& out) {
    // The input is copied because wrapping needs a non-const pointer; dst starts at zero so that
    // bytes the converter leaves alone, such as padding, compare as zero.
    std::vector<uint8_t> src = input, dst(out.size, 0);
    // With no destroy callback the buffer only borrows the vector's memory, so src and dst must
    // outlive both unrefs below.
    GstBuffer* ib = gst_buffer_new_wrapped_full(GstMemoryFlags(0), src.data(), src.size(), 0,
                                                src.size(), nullptr, nullptr);
    GstBuffer* ob = gst_buffer_new_wrapped_full(GstMemoryFlags(0), dst.data(), dst.size(), 0,
                                                dst.size(), nullptr, nullptr);
    GstVideoFrame fi, fo;
    EXPECT_TRUE(gst_video_frame_map(&fi, const_cast<GstVideoInfo*>(&in), ib, GST_MAP_READ));
    EXPECT_TRUE(gst_video_frame_map(&fo, const_cast<GstVideoInfo*>(&out), ob, GST_MAP_WRITE));
    // The converter takes ownership of the options structure, so it is not freed here.
    GstVideoConverter* c = gst_video_converter_new(
        const_cast<GstVideoInfo*>(&in), const_cast<GstVideoInfo*>(&out),
        gst_structure_new("options", GST_VIDEO_CONVERTER_OPT_THREADS, G_TYPE_UINT, 1u, nullptr));
    gst_video_converter_frame(c, &fi, &fo);
    gst_video_converter_free(c);
    gst_video_frame_unmap(&fo);
    gst_video_frame_unmap(&fi);
    gst_buffer_unref(ob);
    gst_buffer_unref(ib);
    return dst;
}

Picture pictureOf(const std::vector<uint8_t>& bytes, const GstVideoInfo& in) {
    const Size s{int(GST_VIDEO_INFO_WIDTH(&in)), int(GST_VIDEO_INFO_HEIGHT(&in))};
    std::vector<uint8_t> linear = bytes;
    GstVideoInfo info = in;
    // Tiled frames go through I420 first, since the loop below finds a sample by stride and step,
    // which cannot address tiles. Converting with a progressive description keeps every row where
    // it is stored, even if `in` is interlaced.
    if (GST_VIDEO_FORMAT_INFO_IS_TILED(in.finfo)) {
        const GstVideoInfo progressive = infoFor(GST_VIDEO_INFO_FORMAT(&in), s);
        EXPECT_EQ(progressive.size, in.size);  // tiles lie alike in both
        info = infoFor(GST_VIDEO_FORMAT_I420, s);
        linear = gstConverted(bytes, progressive, info);
    }
    GstBuffer* b = bufferOf(linear);
    GstVideoFrame f;
    EXPECT_TRUE(gst_video_frame_map(&f, &info, b, GST_MAP_READ));
    Picture p;
    p.width = s.width;
    p.height = s.height;
    p.chromaWidth = (s.width + 1) / 2;
    p.chromaHeight = (s.height + 1) / 2;
    std::vector<uint8_t>* planes[] = {&p.y, &p.cb, &p.cr};
    // c counts components (Y, Cb, Cr), not planes, so GStreamer's description settles the chroma
    // order of NV21 or YV12.
    for (int c = 0; c < 3; ++c) {
        const int w = c == 0 ? p.width : p.chromaWidth, h = c == 0 ? p.height : p.chromaHeight;
        EXPECT_EQ(GST_VIDEO_FRAME_COMP_WIDTH(&f, c), w);
        EXPECT_EQ(GST_VIDEO_FRAME_COMP_HEIGHT(&f, c), h);
        const uint8_t* data = static_cast<const uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(&f, c));
        const int stride = GST_VIDEO_FRAME_COMP_STRIDE(&f, c);
        // Bytes between neighbouring samples of a component: 1 in a planar format, 2 for chroma
        // stored as pairs.
        const int step = GST_VIDEO_FRAME_COMP_PSTRIDE(&f, c);
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x)
                planes[c]->push_back(data[size_t(r) * stride + size_t(x) * step]);
    }
    gst_video_frame_unmap(&f);
    gst_buffer_unref(b);
    return p;
}

namespace {

quillon::RgbLayout layoutOf(GstVideoFormat f) {
    using quillon::RgbLayout;
    switch (f) {
        case GST_VIDEO_FORMAT_RGBx: return RgbLayout::kRGBx;
        case GST_VIDEO_FORMAT_BGRx: return RgbLayout::kBGRx;
        case GST_VIDEO_FORMAT_xRGB: return RgbLayout::kxRGB;
        case GST_VIDEO_FORMAT_xBGR: return RgbLayout::kxBGR;
        case GST_VIDEO_FORMAT_RGBA: return RgbLayout::kRGBA;
        case GST_VIDEO_FORMAT_BGRA: return RgbLayout::kBGRA;
        case GST_VIDEO_FORMAT_ARGB: return RgbLayout::kARGB;
        case GST_VIDEO_FORMAT_ABGR: return RgbLayout::kABGR;
        case GST_VIDEO_FORMAT_RGB: return RgbLayout::kRGB;
        case GST_VIDEO_FORMAT_BGR: return RgbLayout::kBGR;
        case GST_VIDEO_FORMAT_RGB16: return RgbLayout::kRGB16;
        case GST_VIDEO_FORMAT_BGR16: return RgbLayout::kBGR16;
        default: ADD_FAILURE() << "not an RGB format"; return RgbLayout::kRGBx;
    }
}

void putPixel(quillon::RgbLayout l, uint8_t* p, quillon::Rgb px) { quillon::putRgbIn(l, p, px); }

}  // namespace

std::vector<uint8_t> rgbOf(const Picture& p, GstVideoFormat format, Colours colours,
                           bool interlaced) {
    const GstVideoInfo out = infoFor(format, Size{p.width, p.height});
    // Zeroes the row padding too: an RGB row 5 pixels wide fills 15 bytes of a 16-byte stride,
    // leaving one zero byte.
    std::vector<uint8_t> bytes(out.size, 0);
    const quillon::RgbCoefficients c = quillon::rgbCoefficientsFor(colours.matrix, colours.range);
    const quillon::RgbLayout layout = layoutOf(format);
    const size_t pixel = size_t(quillon::bytesPerPixelOf(layout));
    for (int r = 0; r < p.height; ++r) {
        // Interlaced rows 0 to 7 take chroma rows 0, 1, 0, 1, 2, 3, 2, 3. With a height of 6 there
        // are 3 chroma rows, so row 5 would ask for row 3 and the min holds it at 2.
        const int cr = interlaced ? std::min(2 * (r / 4) + r % 2, p.chromaHeight - 1) : r / 2;
        for (int x = 0; x < p.width; ++x) {
            const size_t at = size_t(cr) * p.chromaWidth + size_t(x / 2);
            const uint8_t luma = p.y[size_t(r) * p.width + size_t(x)];
            putPixel(layout, &bytes[size_t(r) * out.stride[0] + pixel * size_t(x)],
                     quillon::ycbcrToRgb(luma, p.cb[at], p.cr[at], c));
        }
    }
    return bytes;
}

Colours defaultColours(Size s) {
    // Height alone decides: 720x576 gives BT.601, 1280x720 gives BT.709.
    return {s.height > 576 ? quillon::YcbcrMatrix::kBT709 : quillon::YcbcrMatrix::kBT601,
            quillon::YcbcrRange::kLimited};
}

GstBuffer* dmabufOf(GstAllocator* allocator, const std::vector<uint8_t>& bytes,
                    const std::vector<size_t>& cuts) {
    GstBuffer* b = gst_buffer_new();
    for (size_t i = 0; i < cuts.size(); ++i) {
        // Cuts are ascending start offsets and the last piece runs to the end: {0, 4096} over 6144
        // bytes gives pieces of 4096 and 2048.
        const size_t end = i + 1 < cuts.size() ? cuts[i + 1] : bytes.size();
        const int fd = memfd_create("quillon-frame", MFD_CLOEXEC);
        EXPECT_GE(fd, 0);
        // A new memfd is empty; this write at offset 0 also grows it to the piece's size, which
        // the dmabuf memory is then told.
        EXPECT_EQ(pwrite(fd, bytes.data() + cuts[i], end - cuts[i], 0), ssize_t(end - cuts[i]));
        // The memory owns the fd from here on.
        gst_buffer_append_memory(b, gst_dmabuf_allocator_alloc(allocator, fd, end - cuts[i]));
    }
    return b;
}

}  // namespace qgsttest
