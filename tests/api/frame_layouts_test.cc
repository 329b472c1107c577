// Layouts as other software names and places them: quillon_frame_fill
// against gst_video_info_set_format (where GStreamer's video library is
// found), and the name, V4L2 and DRM look-ups, with the codes checked
// against the system's own headers where they are installed.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>

#include "quillon/frame.h"
#include "support/public_frames.h"

#ifdef QUILLON_HAVE_GST_VIDEO
#include <gst/video/video.h>
#endif
#if __has_include(<linux/videodev2.h>)
#include <linux/videodev2.h>
#define QUILLON_HAVE_V4L2_HEADER 1
#endif
#if __has_include(<libdrm/drm_fourcc.h>)
#include <libdrm/drm_fourcc.h>
#define QUILLON_HAVE_DRM_HEADER 1
#endif

namespace {

const int kSizes[][2] = {{1, 1},    {2, 2},     {3, 5},     {63, 31},   {64, 32},     {65, 33},
                         {127, 65}, {130, 129}, {352, 288}, {854, 480}, {1920, 1080}, {1921, 1081}};

#ifdef QUILLON_HAVE_GST_VIDEO
struct GstLayout {
    int32_t layout;
    GstVideoFormat format;
};
const GstLayout kGstLayouts[] = {
    {QUILLON_LAYOUT_NV12, GST_VIDEO_FORMAT_NV12},
    {QUILLON_LAYOUT_NV21, GST_VIDEO_FORMAT_NV21},
    {QUILLON_LAYOUT_I420, GST_VIDEO_FORMAT_I420},
    {QUILLON_LAYOUT_YV12, GST_VIDEO_FORMAT_YV12},
    {QUILLON_LAYOUT_RGB565, GST_VIDEO_FORMAT_RGB16},
    {QUILLON_LAYOUT_NV12_64Z32, GST_VIDEO_FORMAT_NV12_64Z32},
    {QUILLON_LAYOUT_NV12_16L32S, GST_VIDEO_FORMAT_NV12_16L32S},
    {QUILLON_LAYOUT_NV12_4L4, GST_VIDEO_FORMAT_NV12_4L4},
    {QUILLON_LAYOUT_NV12_32L32, GST_VIDEO_FORMAT_NV12_32L32},
    {QUILLON_LAYOUT_NV12_8L128, GST_VIDEO_FORMAT_NV12_8L128},
};

// GStreamer's placement of every layout it names, at sizes on and off
// every tile and alignment: the same offsets, strides (a tiled plane's in
// its tile counts) and size.
TEST(FrameFill, PlacesPlanesAsGStreamerDoes) {
    static uint8_t buffer[1];  // only its address is used
    for (const GstLayout& g : kGstLayouts) {
        for (const auto& size : kSizes) {
            const std::string where = std::string(qtest::layoutName(g.layout)) + " " +
                                      std::to_string(size[0]) + "x" + std::to_string(size[1]);
            GstVideoInfo info;
            gst_video_info_init(&info);
            ASSERT_TRUE(gst_video_info_set_format(&info, g.format, guint(size[0]), guint(size[1])))
                << where;
            QuillonFrame f{};
            int64_t bytes = 0;
            ASSERT_EQ(
                quillon_frame_fill(&f, QuillonLayout(g.layout), size[0], size[1], buffer, &bytes),
                QUILLON_OK)
                << where;
            EXPECT_EQ(bytes, int64_t(GST_VIDEO_INFO_SIZE(&info))) << where;
            ASSERT_EQ(qtest::planeCountOf(g.layout), int(GST_VIDEO_INFO_N_PLANES(&info))) << where;
            for (int i = 0; i < qtest::planeCountOf(g.layout); ++i) {
                const QuillonPlane& p = f.plane[i];
                EXPECT_EQ(static_cast<uint8_t*>(p.data) - buffer,
                          ptrdiff_t(GST_VIDEO_INFO_PLANE_OFFSET(&info, i)))
                    << where << " plane " << i;
                const gint stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, i);
                if (qtest::isTiledLayout(g.layout)) {
                    const qtest::Tile t = qtest::tileOf(g.layout, i);
                    EXPECT_EQ(p.stride, int64_t(GST_VIDEO_TILE_X_TILES(stride)) * t.width)
                        << where << " plane " << i;
                    EXPECT_EQ(p.rows, int64_t(GST_VIDEO_TILE_Y_TILES(stride)) * t.rows)
                        << where << " plane " << i;
                } else {
                    EXPECT_EQ(p.stride, int64_t(stride)) << where << " plane " << i;
                }
            }
        }
    }
}
#endif

// The 16 x 16 layout, which GStreamer does not name: rows of the width
// rounded up to 16, luma rows rounded up to 16, chroma rows (half the
// height, rounded up) rounded up to 16, the chroma right after the luma.
TEST(FrameFill, Places16x16TilesByTheSameRule) {
    static uint8_t buffer[1];
    for (const auto& size : kSizes) {
        const int64_t stride = (size[0] + 15) / 16 * 16;
        const int64_t lumaRows = (size[1] + 15) / 16 * 16;
        const int64_t chromaRows = ((size[1] + 1) / 2 + 15) / 16 * 16;
        QuillonFrame f{};
        int64_t bytes = 0;
        ASSERT_EQ(
            quillon_frame_fill(&f, QUILLON_LAYOUT_NV12_16L16, size[0], size[1], buffer, &bytes),
            QUILLON_OK);
        EXPECT_EQ(f.plane[0].data, buffer);
        EXPECT_EQ(f.plane[0].stride, stride);
        EXPECT_EQ(f.plane[0].rows, lumaRows);
        EXPECT_EQ(static_cast<uint8_t*>(f.plane[1].data) - buffer, stride * lumaRows);
        EXPECT_EQ(f.plane[1].stride, stride);
        EXPECT_EQ(f.plane[1].rows, chromaRows);
        EXPECT_EQ(bytes, stride * (lumaRows + chromaRows));
    }
}

// A frame placed by quillon_frame_fill is one quillon_convert takes, with
// its planes null until a buffer is given.
TEST(FrameFill, GivesFramesTheConvertersTake) {
    for (int32_t layout = qtest::kFirstLayout; layout <= qtest::kLastLayout; ++layout) {
        QuillonFrame f{};
        int64_t bytes = 0;
        ASSERT_EQ(quillon_frame_fill(&f, QuillonLayout(layout), 131, 67, nullptr, &bytes),
                  QUILLON_OK);
        for (const QuillonPlane& p : f.plane) EXPECT_EQ(p.data, nullptr);
        EXPECT_EQ(f.layout, layout);
        EXPECT_EQ(f.width, 131);
        EXPECT_EQ(f.height, 67);
        EXPECT_EQ(f.x | f.y | f.matrix | f.range | int32_t(f.flags), 0);
        QuillonFrame dst{};
        ASSERT_EQ(quillon_frame_fill(&dst, QUILLON_LAYOUT_RGB565, 131, 67, nullptr, &bytes),
                  QUILLON_OK);
        if (qtest::isSourceLayout(layout)) {
            for (int i = 0; i < 3; ++i) {
                f.plane[i].data = &f;
                dst.plane[i].data = &dst;
            }
            // Every plane served: a refusal here could only be a plane the
            // fill placed wrongly. Nothing runs, as no plane holds a frame.
            EXPECT_TRUE(qtest::mustServe(f, dst, 0, 67)) << qtest::layoutName(layout);
        }
    }
}

TEST(FrameFill, RefusesWithNothingWritten) {
    struct Refusal {
        const char* name;
        int32_t layout, width, height;
        bool nullFrame, nullSize;
        int status;
    };
    const Refusal refusals[] = {
        {"NoLayout", 0, 64, 64, false, false, QUILLON_ERROR_LAYOUT},
        {"UnknownLayout", 12, 64, 64, false, false, QUILLON_ERROR_LAYOUT},
        {"NegativeWidth", QUILLON_LAYOUT_NV12, -2, 64, false, false, QUILLON_ERROR_SIZE},
        {"NegativeHeight", QUILLON_LAYOUT_NV12_64Z32, 64, -1, false, false, QUILLON_ERROR_SIZE},
        {"NullFrame", QUILLON_LAYOUT_NV12, 64, 64, true, false, QUILLON_ERROR_NULL},
        {"NullSize", QUILLON_LAYOUT_NV12, 64, 64, false, true, QUILLON_ERROR_NULL},
        // Planes past 2^31 bytes, from sizes whose products pass 2^62.
        {"HugeRgb565", QUILLON_LAYOUT_RGB565, INT32_MAX, INT32_MAX, false, false,
         QUILLON_ERROR_EXTENT},
        {"HugeTiles", QUILLON_LAYOUT_NV12_64Z32, INT32_MAX, INT32_MAX, false, false,
         QUILLON_ERROR_EXTENT},
        {"LumaPast2To31", QUILLON_LAYOUT_I420, 65536, 32768, false, false, QUILLON_ERROR_EXTENT},
    };
    for (const Refusal& r : refusals) {
        QuillonFrame f{};
        f.layout = 77;
        int64_t bytes = -5;
        const int status = quillon_frame_fill(r.nullFrame ? nullptr : &f, QuillonLayout(r.layout),
                                              r.width, r.height, &f, r.nullSize ? nullptr : &bytes);
        EXPECT_EQ(status, r.status) << r.name;
        EXPECT_EQ(f.layout, 77) << r.name;
        EXPECT_EQ(bytes, -5) << r.name;
        EXPECT_NE(std::string(quillon_status_string(status)),
                  quillon_status_string(QUILLON_ERROR_SIZE_MISMATCH - 100))
            << r.name;
    }
    // Just below the limit is placed.
    QuillonFrame f{};
    int64_t bytes = 0;
    EXPECT_EQ(quillon_frame_fill(&f, QUILLON_LAYOUT_I420, 65536, 32766, nullptr, &bytes),
              QUILLON_OK);
}

TEST(LayoutNames, NamesOfOtherSoftwareInAnyCase) {
    const struct {
        const char* name;
        int32_t layout;
    } names[] = {
        {"NV12", QUILLON_LAYOUT_NV12},
        {"nv12", QUILLON_LAYOUT_NV12},
        {"SP", QUILLON_LAYOUT_NV12},
        {"nv21", QUILLON_LAYOUT_NV21},
        {"I420", QUILLON_LAYOUT_I420},
        {"yuv420p", QUILLON_LAYOUT_I420},
        {"IYUV", QUILLON_LAYOUT_I420},
        {"yv12", QUILLON_LAYOUT_YV12},
        {"YVU420P", QUILLON_LAYOUT_YV12},
        {"NV12_64Z32", QUILLON_LAYOUT_NV12_64Z32},
        {"tm12", QUILLON_LAYOUT_NV12_64Z32},
        {"NV12_16L32S", QUILLON_LAYOUT_NV12_16L32S},
        {"MM21", QUILLON_LAYOUT_NV12_16L32S},
        {"nv12_4l4", QUILLON_LAYOUT_NV12_4L4},
        {"VT12", QUILLON_LAYOUT_NV12_4L4},
        {"Nv12_32L32", QUILLON_LAYOUT_NV12_32L32},
        {"st12", QUILLON_LAYOUT_NV12_32L32},
        {"NV12_8L128", QUILLON_LAYOUT_NV12_8L128},
        {"NA12", QUILLON_LAYOUT_NV12_8L128},
        {"at12", QUILLON_LAYOUT_NV12_8L128},
        {"nv12_16l16", QUILLON_LAYOUT_NV12_16L16},
        {"VM12", QUILLON_LAYOUT_NV12_16L16},
        {"hm12", QUILLON_LAYOUT_NV12_16L16},
        {"RGB565", QUILLON_LAYOUT_RGB565},
        {"RGB16", QUILLON_LAYOUT_RGB565},
        // Not layouts of planes placed anywhere, or not names at all.
        {"nv12tile", QUILLON_LAYOUT_NONE},
        {"sp128m", QUILLON_LAYOUT_NONE},
        {"yt", QUILLON_LAYOUT_NONE},
        {"y4m", QUILLON_LAYOUT_NONE},
        {"nv12 ", QUILLON_LAYOUT_NONE},
        {"nv1", QUILLON_LAYOUT_NONE},
        {"nv122", QUILLON_LAYOUT_NONE},
        {"", QUILLON_LAYOUT_NONE},
    };
    for (const auto& n : names) EXPECT_EQ(quillon_layout_from_name(n.name), n.layout) << n.name;
    EXPECT_EQ(quillon_layout_from_name(nullptr), QUILLON_LAYOUT_NONE);
}

constexpr uint32_t fourcc(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

TEST(LayoutNames, V4l2PixelFormats) {
    const struct {
        uint32_t code;
        int32_t layout;
    } codes[] = {
        {fourcc("NV12"), QUILLON_LAYOUT_NV12},
        {fourcc("NM12"), QUILLON_LAYOUT_NV12},
        {fourcc("NV21"), QUILLON_LAYOUT_NV21},
        {fourcc("NM21"), QUILLON_LAYOUT_NV21},
        {fourcc("YU12"), QUILLON_LAYOUT_I420},
        {fourcc("YM12"), QUILLON_LAYOUT_I420},
        {fourcc("YV12"), QUILLON_LAYOUT_YV12},
        {fourcc("YM21"), QUILLON_LAYOUT_YV12},
        {fourcc("TM12"), QUILLON_LAYOUT_NV12_64Z32},
        {fourcc("MM21"), QUILLON_LAYOUT_NV12_16L32S},
        {fourcc("VT12"), QUILLON_LAYOUT_NV12_4L4},
        {fourcc("ST12"), QUILLON_LAYOUT_NV12_32L32},
        {fourcc("NA12"), QUILLON_LAYOUT_NV12_8L128},
        {fourcc("AT12"), QUILLON_LAYOUT_NV12_8L128},
        {fourcc("VM12"), QUILLON_LAYOUT_NV12_16L16},
        {fourcc("HM12"), QUILLON_LAYOUT_NV12_16L16},
        {fourcc("NV16"), QUILLON_LAYOUT_NONE},
        {fourcc("21MM"), QUILLON_LAYOUT_NONE},
        {0, QUILLON_LAYOUT_NONE},
    };
    for (const auto& c : codes) EXPECT_EQ(quillon_layout_from_v4l2(c.code), c.layout) << c.code;
#ifdef QUILLON_HAVE_V4L2_HEADER
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_NV12M), QUILLON_LAYOUT_NV12);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_NV21M), QUILLON_LAYOUT_NV21);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_YUV420M), QUILLON_LAYOUT_I420);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_YVU420M), QUILLON_LAYOUT_YV12);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_NV12MT), QUILLON_LAYOUT_NV12_64Z32);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_MM21), QUILLON_LAYOUT_NV12_16L32S);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_NV12_4L4), QUILLON_LAYOUT_NV12_4L4);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_NV12_32L32), QUILLON_LAYOUT_NV12_32L32);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_NV12M_8L128), QUILLON_LAYOUT_NV12_8L128);
#ifdef V4L2_PIX_FMT_NV12_8L128
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_NV12_8L128), QUILLON_LAYOUT_NV12_8L128);
#endif
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_NV12MT_16X16), QUILLON_LAYOUT_NV12_16L16);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_NV12_16L16), QUILLON_LAYOUT_NV12_16L16);
#endif
}

TEST(LayoutNames, DrmFormatsAndModifiers) {
    const uint64_t samsung = uint64_t{0x04} << 56, vivante = uint64_t{0x06} << 56,
                   allwinner = uint64_t{0x09} << 56;
    const struct {
        uint32_t code;
        uint64_t modifier;
        int32_t layout;
    } pairs[] = {
        {fourcc("NV12"), 0, QUILLON_LAYOUT_NV12},
        {fourcc("NV21"), 0, QUILLON_LAYOUT_NV21},
        {fourcc("YU12"), 0, QUILLON_LAYOUT_I420},
        {fourcc("YV12"), 0, QUILLON_LAYOUT_YV12},
        {fourcc("NV12"), samsung | 1, QUILLON_LAYOUT_NV12_64Z32},
        {fourcc("NV12"), samsung | 2, QUILLON_LAYOUT_NV12_16L16},
        {fourcc("NV12"), vivante | 1, QUILLON_LAYOUT_NV12_4L4},
        {fourcc("NV12"), allwinner | 1, QUILLON_LAYOUT_NV12_32L32},
        // Tiles only for NV12, and no other modifier.
        {fourcc("NV21"), samsung | 1, QUILLON_LAYOUT_NONE},
        {fourcc("YU12"), allwinner | 1, QUILLON_LAYOUT_NONE},
        {fourcc("NV12"), vivante | 2, QUILLON_LAYOUT_NONE},
        {fourcc("NV12"), 0x00ffffffffffffffULL, QUILLON_LAYOUT_NONE},  // DRM_FORMAT_MOD_INVALID
        {fourcc("NV16"), 0, QUILLON_LAYOUT_NONE},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(quillon_layout_from_drm(p.code, p.modifier), p.layout)
            << p.code << " " << p.modifier;
    }
#ifdef QUILLON_HAVE_DRM_HEADER
    EXPECT_EQ(quillon_layout_from_drm(DRM_FORMAT_NV12, DRM_FORMAT_MOD_LINEAR), QUILLON_LAYOUT_NV12);
    EXPECT_EQ(quillon_layout_from_drm(DRM_FORMAT_NV21, DRM_FORMAT_MOD_LINEAR), QUILLON_LAYOUT_NV21);
    EXPECT_EQ(quillon_layout_from_drm(DRM_FORMAT_YUV420, DRM_FORMAT_MOD_LINEAR),
              QUILLON_LAYOUT_I420);
    EXPECT_EQ(quillon_layout_from_drm(DRM_FORMAT_YVU420, DRM_FORMAT_MOD_LINEAR),
              QUILLON_LAYOUT_YV12);
    EXPECT_EQ(quillon_layout_from_drm(DRM_FORMAT_NV12, DRM_FORMAT_MOD_SAMSUNG_64_32_TILE),
              QUILLON_LAYOUT_NV12_64Z32);
    EXPECT_EQ(quillon_layout_from_drm(DRM_FORMAT_NV12, DRM_FORMAT_MOD_SAMSUNG_16_16_TILE),
              QUILLON_LAYOUT_NV12_16L16);
    EXPECT_EQ(quillon_layout_from_drm(DRM_FORMAT_NV12, DRM_FORMAT_MOD_VIVANTE_TILED),
              QUILLON_LAYOUT_NV12_4L4);
    EXPECT_EQ(quillon_layout_from_drm(DRM_FORMAT_NV12, DRM_FORMAT_MOD_ALLWINNER_TILED),
              QUILLON_LAYOUT_NV12_32L32);
    EXPECT_EQ(quillon_layout_from_drm(DRM_FORMAT_NV12, DRM_FORMAT_MOD_INVALID),
              QUILLON_LAYOUT_NONE);
#endif
}

}  // namespace
