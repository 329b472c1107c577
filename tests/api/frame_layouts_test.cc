// Layouts as other software names and places them: quillon_frame_fill
// against gst_video_info_set_format (where GStreamer's video library is
// found), and the name, V4L2 and DRM look-ups, with the codes checked
// against the system's own headers where they are installed and each RGB
// name held to the bytes in memory its owner defines.
#include <ctype.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "quillon/frame.h"
#include "rgb/rgb_rows.h"
#include "support/public_frames.h"

#ifdef QUILLON_HAVE_GST_VIDEO
#include <gst/video/video.h>
#endif
#if __has_include(<linux/videodev2.h>)
#include <linux/videodev2.h>
// With the header present, the V4L2 test also runs the look-up on the kernel's own macros; without
// it, the codes spelled out letter by letter are still tested.
#define QUILLON_HAVE_V4L2_HEADER 1
#endif
#if __has_include(<libdrm/drm_fourcc.h>)
#include <libdrm/drm_fourcc.h>
// Guards the same second check for DRM. The hand-written codes and modifiers in the table run
// either way, so the look-up is tested on systems without libdrm too.
#define QUILLON_HAVE_DRM_HEADER 1
#endif

namespace {

// Pairs of width and height. 64 x 32 fills one 64 x 32 tile exactly and 65 x 33 spills over by one
// both ways; odd sizes make the halved chroma round up, and 1080 rows stop inside a tile row of 16
// or of 32.
const int kSizes[][2] = {{1, 1},    {2, 2},     {3, 5},     {63, 31},   {64, 32},     {65, 33},
                         {127, 65}, {130, 129}, {352, 288}, {854, 480}, {1920, 1080}, {1921, 1081}};

#ifdef QUILLON_HAVE_GST_VIDEO
// Pairs a layout with the GStreamer format that must be placed identically.
struct GstLayout {
    int32_t layout;
    GstVideoFormat format;
};
// Each entry is tried at every size in kSizes, so a layout added here needs no further test code.
const GstLayout kGstLayouts[] = {
    {QUILLON_LAYOUT_NV12, GST_VIDEO_FORMAT_NV12},
    {QUILLON_LAYOUT_NV21, GST_VIDEO_FORMAT_NV21},
    {QUILLON_LAYOUT_I420, GST_VIDEO_FORMAT_I420},
    {QUILLON_LAYOUT_YV12, GST_VIDEO_FORMAT_YV12},
    {QUILLON_LAYOUT_RGB565, GST_VIDEO_FORMAT_RGB16},
    {QUILLON_LAYOUT_BGR565, GST_VIDEO_FORMAT_BGR16},
    {QUILLON_LAYOUT_RGBX, GST_VIDEO_FORMAT_RGBx},
    {QUILLON_LAYOUT_BGRX, GST_VIDEO_FORMAT_BGRx},
    {QUILLON_LAYOUT_XRGB, GST_VIDEO_FORMAT_xRGB},
    {QUILLON_LAYOUT_XBGR, GST_VIDEO_FORMAT_xBGR},
    {QUILLON_LAYOUT_RGBA, GST_VIDEO_FORMAT_RGBA},
    {QUILLON_LAYOUT_BGRA, GST_VIDEO_FORMAT_BGRA},
    {QUILLON_LAYOUT_ARGB, GST_VIDEO_FORMAT_ARGB},
    {QUILLON_LAYOUT_ABGR, GST_VIDEO_FORMAT_ABGR},
    {QUILLON_LAYOUT_RGB, GST_VIDEO_FORMAT_RGB},
    {QUILLON_LAYOUT_BGR, GST_VIDEO_FORMAT_BGR},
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
            // The loops are nested, so every message carries the layout and size; otherwise a
            // failure could not be told from its neighbours.
            const std::string where = std::string(qtest::layoutName(g.layout)) + " " +
                                      std::to_string(size[0]) + "x" + std::to_string(size[1]);
            GstVideoInfo info;
            gst_video_info_init(&info);
            // An assertion rather than an expectation: info is the reference for everything below,
            // and comparing against a half-set one would only give misleading failures. It ends
            // the whole test, so later layouts are not tried.
            ASSERT_TRUE(gst_video_info_set_format(&info, g.format, guint(size[0]), guint(size[1])))
                << where;
            QuillonFrame f{};
            int64_t bytes = 0;
            ASSERT_EQ(
                quillon_frame_fill(&f, QuillonLayout(g.layout), size[0], size[1], buffer, &bytes),
                QUILLON_OK)
                << where;
            // GStreamer's size is an unsigned gsize; the cast keeps the comparison between signed
            // 64-bit values.
            EXPECT_EQ(bytes, int64_t(GST_VIDEO_INFO_SIZE(&info))) << where;
            // Must hold before the loop, which uses this library's plane count to index
            // GStreamer's offsets and strides.
            ASSERT_EQ(qtest::planeCountOf(g.layout), int(GST_VIDEO_INFO_N_PLANES(&info))) << where;
            for (int i = 0; i < qtest::planeCountOf(g.layout); ++i) {
                const QuillonPlane& p = f.plane[i];
                EXPECT_EQ(static_cast<uint8_t*>(p.data) - buffer,
                          ptrdiff_t(GST_VIDEO_INFO_PLANE_OFFSET(&info, i)))
                    << where << " plane " << i;
                // For a tiled format GStreamer does not keep a byte count here: it packs the tiles
                // across and the tiles down into the one integer, so the value has to be taken
                // apart before it is compared.
                const gint stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, i);
                if (qtest::isTiledLayout(g.layout)) {
                    const qtest::Tile t = qtest::tileOf(g.layout, i);
                    // Tiles across become bytes: 2 tiles of 64 bytes must be a stride of 128. A
                    // tile's width and height can differ between luma and chroma, hence the
                    // look-up per plane.
                    EXPECT_EQ(p.stride, int64_t(GST_VIDEO_TILE_X_TILES(stride)) * t.width)
                        << where << " plane " << i;
                    // Tiles down become rows in the same way, 2 tiles of 32 rows giving 64. The
                    // row count is compared for tiled planes alone; a linear plane is held to its
                    // stride and offset.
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
        // Adding 15 before the whole-number division rounds up: 65 gives 80 / 16 = 5 tiles, so 80
        // bytes, while 64 gives 79 / 16 = 4 and stays 64.
        const int64_t stride = (size[0] + 15) / 16 * 16;
        const int64_t lumaRows = (size[1] + 15) / 16 * 16;
        // The height is halved first and rounded to tiles afterwards. For 33 rows that is 17, then
        // 32; halving the 48 padded luma rows would give 24, which is not a whole number of tiles.
        const int64_t chromaRows = ((size[1] + 1) / 2 + 15) / 16 * 16;
        QuillonFrame f{};
        int64_t bytes = 0;
        ASSERT_EQ(
            quillon_frame_fill(&f, QUILLON_LAYOUT_NV12_16L16, size[0], size[1], buffer, &bytes),
            QUILLON_OK);
        EXPECT_EQ(f.plane[0].data, buffer);
        EXPECT_EQ(f.plane[0].stride, stride);
        EXPECT_EQ(f.plane[0].rows, lumaRows);
        // For 65 x 33 the chroma starts 80 * 48 = 3840 bytes in, with no gap after the padded
        // luma.
        EXPECT_EQ(static_cast<uint8_t*>(f.plane[1].data) - buffer, stride * lumaRows);
        // Chroma has half as many samples across but two bytes for each pair, so its rows need the
        // same padded width: 65 luma samples go with 33 pairs, 66 bytes, and both round up to 80.
        EXPECT_EQ(f.plane[1].stride, stride);
        EXPECT_EQ(f.plane[1].rows, chromaRows);
        // The padding of both planes counts towards the size: 80 * (48 + 32) = 6400 bytes for 65 x
        // 33.
        EXPECT_EQ(bytes, stride * (lumaRows + chromaRows));
    }
}

// A frame placed by quillon_frame_fill is one quillon_convert takes, with
// its planes null until a buffer is given.
TEST(FrameFill, GivesFramesTheConvertersTake) {
    for (int32_t layout = qtest::kFirstLayout; layout <= qtest::kLastLayout; ++layout) {
        QuillonFrame f{};
        int64_t bytes = 0;
        // 131 x 67 is odd both ways, so it is no multiple of an even tile side, and the chroma
        // must round up: 131 luma samples need 66 pairs, which take 132 bytes a row, one more than
        // the luma.
        ASSERT_EQ(quillon_frame_fill(&f, QuillonLayout(layout), 131, 67, nullptr, &bytes),
                  QUILLON_OK);
        // Takes in the plane entries the layout does not use as well. With no buffer a plane must
        // be left null, not set to its offset from address zero.
        for (const QuillonPlane& p : f.plane) EXPECT_EQ(p.data, nullptr);
        EXPECT_EQ(f.layout, layout);
        EXPECT_EQ(f.width, 131);
        EXPECT_EQ(f.height, 67);
        // The OR is zero only when all five fields are, so one check shows that the fill leaves no
        // crop, colour choice or flag behind.
        EXPECT_EQ(f.x | f.y | f.matrix | f.range | int32_t(f.flags), 0);
        QuillonFrame dst{};
        ASSERT_EQ(quillon_frame_fill(&dst, QUILLON_LAYOUT_RGB565, 131, 67, nullptr, &bytes),
                  QUILLON_OK);
        // Layouts that can only be written to have had their fill checked above; the question of
        // serving them as a source does not arise.
        if (qtest::isSourceLayout(layout)) {
            for (int i = 0; i < 3; ++i) {
                // The fills above left the planes null, so each gets some non-null address before
                // mustServe is asked. The frames' own addresses do, as no picture is allocated;
                // all three entries are set whatever the layout's plane count.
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
    // One bad request and the status it must give. Each row is wrong in one respect, so the
    // expected status does not depend on the order in which the arguments are checked.
    struct Refusal {
        const char* name;
        int32_t layout, width, height;
        // When set, nullptr is passed in place of that output.
        bool nullFrame, nullSize;
        int status;
    };
    // The last row sits on the limit: 65536 * 32768 is exactly 2^31 bytes of luma, and that is
    // already refused.
    const Refusal refusals[] = {
        {"NoLayout", 0, 64, 64, false, false, QUILLON_ERROR_LAYOUT},
        {"UnknownLayout", 23, 64, 64, false, false, QUILLON_ERROR_LAYOUT},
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
        // 77 here and -5 below are marks that no successful fill would leave: no row asks for
        // layout 77 and a size is not negative. If either has changed after the call, something
        // was written before the refusal.
        f.layout = 77;
        int64_t bytes = -5;
        const int status = quillon_frame_fill(r.nullFrame ? nullptr : &f, QuillonLayout(r.layout),
                                              r.width, r.height, &f, r.nullSize ? nullptr : &bytes);
        EXPECT_EQ(status, r.status) << r.name;
        // Both marks are checked whichever argument was null: a null size must not leave a
        // half-filled frame, nor a null frame a size.
        EXPECT_EQ(f.layout, 77) << r.name;
        EXPECT_EQ(bytes, -5) << r.name;
        // A code 100 below a defined one is taken as unknown to the library, so its text is the
        // fallback. Each refusal must have a text of its own; the std::string makes this compare
        // characters instead of pointers.
        EXPECT_NE(std::string(quillon_status_string(status)),
                  quillon_status_string(QUILLON_ERROR_SIZE_MISMATCH - 100))
            << r.name;
    }
    // Just below the limit is placed.
    QuillonFrame f{};
    int64_t bytes = 0;
    // 65536 * 32766 is 131072 bytes short of 2^31, so the luma plane fits. With the two chroma
    // planes the frame comes to about 3.2 * 10^9 bytes, so the limit holds for each plane and not
    // for their sum, and the size needs 64 bits.
    EXPECT_EQ(quillon_frame_fill(&f, QUILLON_LAYOUT_I420, 65536, 32766, nullptr, &bytes),
              QUILLON_OK);
}

TEST(LayoutNames, NamesOfOtherSoftwareInAnyCase) {
    // Matching ignores case but takes the whole name: a missing letter, an extra one or a trailing
    // space gives no layout. Because case is ignored, RGBx and RGBX cannot mean different things.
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
        {"rgb565le", QUILLON_LAYOUT_RGB565},
        {"BGR565", QUILLON_LAYOUT_BGR565},
        {"BGR16", QUILLON_LAYOUT_BGR565},
        {"bgr565le", QUILLON_LAYOUT_BGR565},
        {"RGBx", QUILLON_LAYOUT_RGBX},
        {"RGBX", QUILLON_LAYOUT_RGBX},
        {"rgb0", QUILLON_LAYOUT_RGBX},
        {"BGRx", QUILLON_LAYOUT_BGRX},
        {"bgr0", QUILLON_LAYOUT_BGRX},
        {"xRGB", QUILLON_LAYOUT_XRGB},
        {"0rgb", QUILLON_LAYOUT_XRGB},
        {"xBGR", QUILLON_LAYOUT_XBGR},
        {"0bgr", QUILLON_LAYOUT_XBGR},
        {"RGBA", QUILLON_LAYOUT_RGBA},
        {"bgra", QUILLON_LAYOUT_BGRA},
        {"ARGB", QUILLON_LAYOUT_ARGB},
        {"abgr", QUILLON_LAYOUT_ABGR},
        {"RGB", QUILLON_LAYOUT_RGB},
        {"rgb24", QUILLON_LAYOUT_RGB},
        {"BGR", QUILLON_LAYOUT_BGR},
        {"bgr24", QUILLON_LAYOUT_BGR},
        // Native-endian, big-endian, or words of DRM's and libyuv's naming.
        {"rgb565be", QUILLON_LAYOUT_NONE},
        {"rgb32", QUILLON_LAYOUT_NONE},
        {"XRGB8888", QUILLON_LAYOUT_NONE},
        {"RAW", QUILLON_LAYOUT_NONE},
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
    // Null is an allowed argument and counts as an unknown name.
    EXPECT_EQ(quillon_layout_from_name(nullptr), QUILLON_LAYOUT_NONE);
}

// Packs four characters into a code, the first in the lowest byte: NV12 becomes 0x3231564E. The
// parameter is a reference to an array of five, so a literal that is not four characters and its
// terminator does not compile.
constexpr uint32_t fourcc(const char (&s)[5]) {
    // Each character goes through uint8_t so that a negative char cannot spread its sign over the
    // higher bytes, and is widened to uint32_t before the shift so that no bit lands in an int's
    // sign.
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

TEST(LayoutNames, V4l2PixelFormats) {
    // V4L2 has separate codes for planes in one buffer and in several, such as NV12 and NM12. Both
    // give the same layout, since a frame holds a pointer per plane. 21MM is MM21 with its bytes
    // reversed and must not match.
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
        {fourcc("XB24"), QUILLON_LAYOUT_RGBX},
        {fourcc("XR24"), QUILLON_LAYOUT_BGRX},
        {fourcc("BX24"), QUILLON_LAYOUT_XRGB},
        {fourcc("RX24"), QUILLON_LAYOUT_XBGR},
        {fourcc("AB24"), QUILLON_LAYOUT_RGBA},
        {fourcc("AR24"), QUILLON_LAYOUT_BGRA},
        {fourcc("BA24"), QUILLON_LAYOUT_ARGB},
        {fourcc("RA24"), QUILLON_LAYOUT_ABGR},
        {fourcc("RGB3"), QUILLON_LAYOUT_RGB},
        {fourcc("BGR3"), QUILLON_LAYOUT_BGR},
        {fourcc("RGBP"), QUILLON_LAYOUT_RGB565},
        // The deprecated BGR32 and RGB32, big-endian RGB565, and DRM's codes
        // of the 24- and 16-bit formats.
        {fourcc("BGR4"), QUILLON_LAYOUT_NONE},
        {fourcc("RGB4"), QUILLON_LAYOUT_NONE},
        {fourcc("RGBR"), QUILLON_LAYOUT_NONE},
        {fourcc("RG24"), QUILLON_LAYOUT_NONE},
        {fourcc("RG16"), QUILLON_LAYOUT_NONE},
        {fourcc("NV16"), QUILLON_LAYOUT_NONE},
        {fourcc("21MM"), QUILLON_LAYOUT_NONE},
        {0, QUILLON_LAYOUT_NONE},
    };
    // The code is printed as a decimal number on failure; NV12 shows as 842094158.
    for (const auto& c : codes) EXPECT_EQ(quillon_layout_from_v4l2(c.code), c.layout) << c.code;
#ifdef QUILLON_HAVE_V4L2_HEADER
    // From here the kernel's macros stand where the table has letters, so a mistyped code above
    // shows up as a disagreement between the two.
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
    // This macro has its own guard because a header may define the several-buffer form above
    // without it.
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_NV12_8L128), QUILLON_LAYOUT_NV12_8L128);
#endif
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_NV12MT_16X16), QUILLON_LAYOUT_NV12_16L16);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_NV12_16L16), QUILLON_LAYOUT_NV12_16L16);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_RGBX32), QUILLON_LAYOUT_RGBX);
    // V4L2's 32-bit names do not follow one order: XBGR32 is B, G, R, X in memory and BGRX32 is X,
    // B, G, R, while RGBX32 and XRGB32 read as they are stored. The crossed pairs here are
    // intended.
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_XBGR32), QUILLON_LAYOUT_BGRX);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_XRGB32), QUILLON_LAYOUT_XRGB);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_BGRX32), QUILLON_LAYOUT_XBGR);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_RGBA32), QUILLON_LAYOUT_RGBA);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_ABGR32), QUILLON_LAYOUT_BGRA);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_ARGB32), QUILLON_LAYOUT_ARGB);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_BGRA32), QUILLON_LAYOUT_ABGR);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_RGB24), QUILLON_LAYOUT_RGB);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_BGR24), QUILLON_LAYOUT_BGR);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_RGB565), QUILLON_LAYOUT_RGB565);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_BGR32), QUILLON_LAYOUT_NONE);
    EXPECT_EQ(quillon_layout_from_v4l2(V4L2_PIX_FMT_RGB32), QUILLON_LAYOUT_NONE);
#endif
}

TEST(LayoutNames, DrmFormatsAndModifiers) {
    // A DRM modifier holds the vendor in its top 8 bits and the vendor's own number below, so
    // samsung | 1 is 0x0400000000000001. The constants are 64 bits wide before the shift, as
    // shifting an int by 56 is undefined.
    const uint64_t samsung = uint64_t{0x04} << 56, vivante = uint64_t{0x06} << 56,
                   allwinner = uint64_t{0x09} << 56;
    // Code and modifier decide together: NV12 leads to five layouts depending on the modifier. The
    // code alone does not carry over from V4L2 either, where RG24 is unknown and RGB3 is the
    // 24-bit format; here it is the other way round.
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
        {fourcc("XB24"), 0, QUILLON_LAYOUT_RGBX},
        {fourcc("XR24"), 0, QUILLON_LAYOUT_BGRX},
        {fourcc("BX24"), 0, QUILLON_LAYOUT_XRGB},
        {fourcc("RX24"), 0, QUILLON_LAYOUT_XBGR},
        {fourcc("AB24"), 0, QUILLON_LAYOUT_RGBA},
        {fourcc("AR24"), 0, QUILLON_LAYOUT_BGRA},
        {fourcc("BA24"), 0, QUILLON_LAYOUT_ARGB},
        {fourcc("RA24"), 0, QUILLON_LAYOUT_ABGR},
        {fourcc("BG24"), 0, QUILLON_LAYOUT_RGB},
        {fourcc("RG24"), 0, QUILLON_LAYOUT_BGR},
        {fourcc("RG16"), 0, QUILLON_LAYOUT_RGB565},
        {fourcc("BG16"), 0, QUILLON_LAYOUT_BGR565},
        // RGB only linear; V4L2's codes of the 24- and 16-bit formats.
        {fourcc("XR24"), samsung | 1, QUILLON_LAYOUT_NONE},
        {fourcc("RG16"), vivante | 1, QUILLON_LAYOUT_NONE},
        {fourcc("RGB3"), 0, QUILLON_LAYOUT_NONE},
        {fourcc("RGBP"), 0, QUILLON_LAYOUT_NONE},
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
    // This modifier says that the arrangement is not known, so the look-up gives no layout instead
    // of assuming linear rows.
    EXPECT_EQ(quillon_layout_from_drm(DRM_FORMAT_NV12, DRM_FORMAT_MOD_INVALID),
              QUILLON_LAYOUT_NONE);
    // DRM names a word from its most significant byte, so each 8-bit-per-component name is the
    // reverse of the layout beside it: XBGR8888 is RGBX in memory. The 16-bit names are not
    // reversed, as those layouts are named from the top bits too.
    const struct {
        uint32_t code;
        int32_t layout;
    } rgb[] = {
        {DRM_FORMAT_XBGR8888, QUILLON_LAYOUT_RGBX}, {DRM_FORMAT_XRGB8888, QUILLON_LAYOUT_BGRX},
        {DRM_FORMAT_BGRX8888, QUILLON_LAYOUT_XRGB}, {DRM_FORMAT_RGBX8888, QUILLON_LAYOUT_XBGR},
        {DRM_FORMAT_ABGR8888, QUILLON_LAYOUT_RGBA}, {DRM_FORMAT_ARGB8888, QUILLON_LAYOUT_BGRA},
        {DRM_FORMAT_BGRA8888, QUILLON_LAYOUT_ARGB}, {DRM_FORMAT_RGBA8888, QUILLON_LAYOUT_ABGR},
        {DRM_FORMAT_BGR888, QUILLON_LAYOUT_RGB},    {DRM_FORMAT_RGB888, QUILLON_LAYOUT_BGR},
        {DRM_FORMAT_RGB565, QUILLON_LAYOUT_RGB565}, {DRM_FORMAT_BGR565, QUILLON_LAYOUT_BGR565},
    };
    for (const auto& r : rgb) {
        EXPECT_EQ(quillon_layout_from_drm(r.code, DRM_FORMAT_MOD_LINEAR), r.layout) << r.code;
        // The unknown arrangement is refused for every RGB format as well, not just for NV12.
        EXPECT_EQ(quillon_layout_from_drm(r.code, DRM_FORMAT_MOD_INVALID), QUILLON_LAYOUT_NONE);
    }
#endif
}

// The bytes in memory of one pixel of `layout`, as `order` names them from
// the first byte (X and A for 255), or for a 16-bit word, low byte first,
// from its top bits (5, 6 and 5 of them).
void expectOrder(QuillonLayout layout, const std::string& order, bool word,
                 const std::string& where) {
    // A 2 x 2 picture whose R, G and B differ from each other and from 255.
    const uint8_t y = 100, cb = 90, cr = 170;
    // One luma value and one chroma pair make all four pixels the same colour, so the second pixel
    // can be held to the values of the first. The 16 output bytes are two rows of two pixels at up
    // to 4 bytes each.
    uint8_t luma[4] = {y, y, y, y}, pairs[2] = {cb, cr}, out[16];
    // The fill differs from 255, so an X or A byte that the conversion skips is caught.
    memset(out, 0xEE, sizeof out);
    // Matrix, range and flags stay zero, which must mean the BT.601 limited-range colours that the
    // expected pixel is computed with below.
    QuillonFrame src{}, dst{};
    src.layout = QUILLON_LAYOUT_NV12;
    src.width = src.height = dst.width = dst.height = 2;
    src.plane[0] = {luma, 2, 0};
    src.plane[1] = {pairs, 2, 0};
    dst.layout = layout;
    // A stride of 8 holds two 4-byte pixels; narrower formats leave the end of each row unused.
    dst.plane[0] = {out, 8, 0};
    // A failed assertion in this helper returns from the helper alone, so the calling loop goes on
    // to its next name.
    ASSERT_EQ(quillon_convert(&src, &dst), QUILLON_OK) << where;
    const quillon::Rgb px = quillon::ycbcrToRgb(
        y, cb, cr,
        quillon::rgbCoefficientsFor(quillon::YcbcrMatrix::kBT601, quillon::YcbcrRange::kLimited));
    // Without this the test could pass on a wrong order: two equal components could be swapped
    // unseen, and one of 255 could pass for the unused byte. The chosen sample gives roughly 165,
    // 78 and 21.
    ASSERT_TRUE(px.r != px.g && px.g != px.b && px.r != px.b && std::max({px.r, px.g, px.b}) < 255);
    // Any letter other than R, G and B stands for a byte of 255, which covers both X and A.
    const auto component = [&](char c) {
        return c == 'R' ? px.r : c == 'G' ? px.g : c == 'B' ? px.b : uint8_t{255};
    };
    if (word) {
        // Put together from single bytes, so the result does not depend on the byte order of the
        // machine running the test.
        const int w = out[0] | out[1] << 8;
        EXPECT_EQ(w >> 11, component(order[0]) >> 3) << where;
        // The shift binds tighter than the mask, so this takes the middle six bits. Components are
        // cut to 5 or 6 bits without rounding: 165 >> 3 is 20.
        EXPECT_EQ(w >> 5 & 63, component(order[1]) >> 2) << where;
        EXPECT_EQ(w & 31, component(order[2]) >> 3) << where;
        return;
    }
    // The second pixel right after the first: the pixel's size.
    for (size_t i = 0; i < 2 * order.size(); ++i) {
        // The index wraps at the pixel's length. For RGB, byte 3 must be red again; a layout of 4
        // bytes a pixel would have its unused byte there and fail.
        EXPECT_EQ(out[i], component(order[i % order.size()])) << where << ", byte " << i;
    }
}

// Each owner's definition of its names: GStreamer's and FFmpeg's name the
// bytes in memory (FFmpeg's 0 for an unused byte), V4L2's documentation
// gives them for each code, and DRM's codes name a little-endian word from
// its most significant byte, so that the memory order is the name reversed.
TEST(LayoutNames, EachRgbNameIsItsOwnersByteOrder) {
    for (const char* name :
         {"RGBx", "BGRx", "xRGB", "xBGR", "RGBA", "BGRA", "ARGB", "ABGR", "RGB",   "BGR",
          "rgb0", "bgr0", "0rgb", "0bgr", "rgba", "bgra", "argb", "abgr", "rgb24", "bgr24"}) {
        std::string order = name;
        // Drops the bit count, which is not a component: rgb24 becomes rgb. The other names here
        // have three or four characters, each standing for a byte.
        if (order.size() == 5) order.resize(3);  // rgb24, bgr24
        // Brings every spelling to the letters expectOrder knows, so 0rgb becomes XRGB.
        for (char& c : order) c = c == '0' ? 'X' : char(toupper(c));
        expectOrder(quillon_layout_from_name(name), order, false, name);
    }
    for (const char* name : {"RGB16", "BGR16", "rgb565le", "bgr565le"}) {
        // The first three letters are the components from the top bits down; what follows is the
        // width and byte order, which expectOrder's word form already assumes.
        std::string order(name, 3);
        for (char& c : order) c = char(toupper(c));
        expectOrder(quillon_layout_from_name(name), order, true, name);
    }
    const struct {
        // An array and not a pointer, as fourcc takes a reference to exactly five characters.
        char code[5];
        const char* order;
    } v4l2[] = {
        {"XB24", "RGBX"}, {"XR24", "BGRX"}, {"BX24", "XRGB"}, {"RX24", "XBGR"}, {"AB24", "RGBA"},
        {"AR24", "BGRA"}, {"BA24", "ARGB"}, {"RA24", "ABGR"}, {"RGB3", "RGB"},  {"BGR3", "BGR"},
    };
    for (const auto& v : v4l2) {
        expectOrder(quillon_layout_from_v4l2(fourcc(v.code)), v.order, false, v.code);
    }
    // RGBP: byte 0 g2 g1 g0 b4 .. b0, byte 1 r4 .. r0 g5 g4 g3.
    expectOrder(quillon_layout_from_v4l2(fourcc("RGBP")), "RGB", true, "RGBP");
    const struct {
        char code[5];
        // Written in DRM's own order, most significant component first, so that it can be compared
        // with that header as it stands.
        const char* word;  // drm_fourcc.h's [31:0], [23:0] or [15:0]
        bool is565;
    } drm[] = {
        {"XB24", "XBGR", false}, {"XR24", "XRGB", false}, {"BX24", "BGRX", false},
        {"RX24", "RGBX", false}, {"AB24", "ABGR", false}, {"AR24", "ARGB", false},
        {"BA24", "BGRA", false}, {"RA24", "RGBA", false}, {"BG24", "BGR", false},
        {"RG24", "RGB", false},  {"RG16", "RGB", true},   {"BG16", "BGR", true},
    };
    for (const auto& d : drm) {
        std::string order = d.word;
        // In a little-endian word the most significant byte comes last in memory, so XBGR is
        // stored as RGBX. The 565 formats are left alone because expectOrder reads those from the
        // top bits of the word.
        if (!d.is565) std::reverse(order.begin(), order.end());
        // Modifier 0 is the linear arrangement, the one for which the RGB codes have a layout.
        expectOrder(quillon_layout_from_drm(fourcc(d.code), 0), order, d.is565, d.code);
    }
}

}  // namespace
