// quillonconvert in a GstHarness: its frames against GStreamer's own
// converter (the engine of videoconvert) for the same buffers, RGB against
// the library's rule for one pixel (expected_frames.h), buffers placed and
// strided as GStreamer and decoders place them, DMABuf and interlaced
// frames, and the errors for frames and caps it cannot serve.
#include <gst/allocators/gstdmabuf.h>
#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "expected_frames.h"
#include "quillon_convert.h"
#include "support/tiler.h"

namespace {

using namespace qgsttest;

// Builds fixed caps at 30 frames a second. The extra text is appended as it is, so it must begin
// with its own comma, as in ",colorimetry=bt601".
std::string capsFor(const char* format, Size s, const char* extra = "") {
    return std::string("video/x-raw,format=") + format + ",width=" + std::to_string(s.width) +
           ",height=" + std::to_string(s.height) + ",framerate=30/1" + extra;
}

std::string dmabufCapsFor(const char* format, Size s, const char* extra = "") {
    return "video/x-raw(memory:DMABuf)" + capsFor(format, s, extra).substr(strlen("video/x-raw"));
}

// One harness around the element, with a bus for its messages.
struct Element {
    // Owned by this struct and torn down in the destructor. An Element must therefore not be
    // copied; the tests make a new one on the stack for each case, so no negotiated state or
    // message carries over.
    GstHarness* h;
    GstBus* bus;

    // The description is parsed as a launch line, which lets a test set properties in it, such as
    // "quillonconvert n-threads=3".
    explicit Element(const std::string& description = "quillonconvert") {
        h = gst_harness_new_parse(description.c_str());
        bus = gst_bus_new();
        // The element takes its own reference to the bus, so the one from gst_bus_new is still
        // ours to drop in the destructor.
        gst_element_set_bus(h->element, bus);
    }
    ~Element() {
        gst_harness_teardown(h);
        gst_object_unref(bus);
    }
    // Fixes the caps the harness sends and the caps its far end accepts, which the element has to
    // bridge. No result is returned: failed negotiation shows in the flow return of the next push.
    void setCaps(const std::string& in, const std::string& out) {
        gst_harness_set_caps_str(h, in.c_str(), out.c_str());
    }
    // The one frame out for one in, or null.
    GstBuffer* convert(GstBuffer* in) { return gst_harness_push_and_pull(h, in); }
    // Returns the text of the oldest message of this type, or an empty string if there is none.
    // Popping with a filter discards the messages of other types ahead of it, so asking for an
    // error can lose an earlier warning. Any type but ERROR is parsed as a warning, so pass only
    // those two.
    std::string firstMessage(GstMessageType type, std::string* debug = nullptr) {
        GstMessage* m = gst_bus_pop_filtered(bus, type);
        if (m == nullptr) return std::string();
        GError* e = nullptr;
        gchar* d = nullptr;
        if (type == GST_MESSAGE_ERROR) gst_message_parse_error(m, &e, &d);
        else gst_message_parse_warning(m, &e, &d);
        // The parse calls hand over a GError and a debug string. Both are copied into std::string
        // and then released, so nothing returned points into the message.
        std::string text = e ? e->message : "";
        if (debug) *debug = d ? d : "";
        g_clear_error(&e);
        g_free(d);
        gst_message_unref(m);
        return text;
    }
    // Empties the bus while counting, and messages of other types are dropped too. A second call
    // therefore counts only what was posted since the first, and a test that needs two types
    // cannot count them one after the other.
    int count(GstMessageType type) {
        int n = 0;
        while (GstMessage* m = gst_bus_pop_filtered(bus, type)) {
            ++n;
            gst_message_unref(m);
        }
        return n;
    }
    // Reads the caps on the harness's receiving pad, which are those the element sent downstream.
    // The string is empty if no caps have arrived yet.
    std::string srcCaps() {
        GstCaps* caps = gst_pad_get_current_caps(h->sinkpad);
        gchar* text = caps ? gst_caps_to_string(caps) : nullptr;
        std::string s = text ? text : "";
        g_free(text);
        if (caps) gst_caps_unref(caps);
        return s;
    }
};

// The tiled layouts as their descriptions give them: each plane's tiles, in
// bytes and rows, stored in rows of tiles left to right, or for NV12_64Z32
// in pairs of columns (tests/support/tiler.h). MM21's chroma tiles are half
// as tall as its luma tiles, as its chroma plane is.
struct TileLayout {
    GstVideoFormat format;
    int lumaWidth, lumaRows;
    int chromaWidth, chromaRows;
    bool zOrder;
};
const TileLayout kTileLayouts[] = {
    {GST_VIDEO_FORMAT_NV12_64Z32, 64, 32, 64, 32, true},
    {GST_VIDEO_FORMAT_NV12_16L32S, 16, 32, 16, 16, false},
    {GST_VIDEO_FORMAT_NV12_4L4, 4, 4, 4, 4, false},
    {GST_VIDEO_FORMAT_NV12_32L32, 32, 32, 32, 32, false},
    {GST_VIDEO_FORMAT_NV12_8L128, 8, 128, 8, 128, false},
};

const GstVideoFormat kInputs[] = {
    GST_VIDEO_FORMAT_NV12_64Z32, GST_VIDEO_FORMAT_NV12_16L32S, GST_VIDEO_FORMAT_NV12_4L4,
    GST_VIDEO_FORMAT_NV12_32L32, GST_VIDEO_FORMAT_NV12_8L128,  GST_VIDEO_FORMAT_NV12,
    GST_VIDEO_FORMAT_NV21,       GST_VIDEO_FORMAT_I420,        GST_VIDEO_FORMAT_YV12};
const GstVideoFormat kYcbcrOutputs[] = {GST_VIDEO_FORMAT_NV12, GST_VIDEO_FORMAT_NV21,
                                        GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_YV12};
const GstVideoFormat kOutputs[] = {GST_VIDEO_FORMAT_NV12, GST_VIDEO_FORMAT_NV21,
                                   GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_YV12,
                                   GST_VIDEO_FORMAT_RGB16};
const GstVideoFormat kRgbOutputs[] = {
    GST_VIDEO_FORMAT_RGBx, GST_VIDEO_FORMAT_BGRx, GST_VIDEO_FORMAT_xRGB,  GST_VIDEO_FORMAT_xBGR,
    GST_VIDEO_FORMAT_RGBA, GST_VIDEO_FORMAT_BGRA, GST_VIDEO_FORMAT_ARGB,  GST_VIDEO_FORMAT_ABGR,
    GST_VIDEO_FORMAT_RGB,  GST_VIDEO_FORMAT_BGR,  GST_VIDEO_FORMAT_RGB16, GST_VIDEO_FORMAT_BGR16};

// Edges of tiles, of pairs of tile rows, odd sizes, the common sizes.
const Size kSizes[] = {{64, 32},  {1, 1},     {2, 2},     {3, 3},     {63, 31},    {65, 33},
                       {127, 63}, {129, 65},  {130, 70},  {200, 129}, {352, 288},  {640, 480},
                       {854, 480}, {1281, 721}, {1920, 1080}, {3840, 2160}};

const char* name(GstVideoFormat f) { return gst_video_format_to_string(f); }

class ElementTest : public ::testing::Test {};

// Every pair with a YCbCr output at every size: the whole buffer as
// GStreamer writes it, padding zero.
TEST_F(ElementTest, YcbcrOutputsAreGstreamersBytes) {
    // The seed rises with each case, so pairs and sizes get different pictures while the run as a
    // whole stays repeatable.
    uint32_t seed = 1;
    for (Size s : kSizes)
        for (GstVideoFormat from : kInputs)
            for (GstVideoFormat to : kYcbcrOutputs) {
                SCOPED_TRACE(std::string(name(from)) + " to " + name(to) + " at " + sizeName(s));
                const GstVideoInfo in = infoFor(from, s), out = infoFor(to, s);
                const std::vector<uint8_t> input = randomBytes(in.size, seed++);
                Element e;
                e.setCaps(capsFor(name(from), s), capsFor(name(to), s));
                GstBuffer* result = e.convert(bufferOf(input));
                ASSERT_NE(result, nullptr);
                // A passed-through buffer keeps the random bytes in its row padding, so it is
                // compared with the input itself. The reference conversion would have left zeros
                // there.
                if (from == to) {
                    EXPECT_EQ(bytesOf(result), input);  // passed through
                } else {
                    const std::vector<uint8_t> expected = gstConverted(input, in, out);
                    const std::vector<uint8_t> got = bytesOf(result);
                    ASSERT_EQ(got.size(), expected.size());
                    EXPECT_TRUE(got == expected);
                }
                gst_buffer_unref(result);
                EXPECT_EQ(e.count(GST_MESSAGE_ERROR), 0);
            }
}

// The input colorimetries the RGB rule takes, each matrix in each range, as
// caps name them.
struct StreamColours {
    const char* caps;  // the input's colorimetry field
    Colours colours;
};
const StreamColours kStreamColours[] = {
    {",colorimetry=bt601", {quillon::YcbcrMatrix::kBT601, quillon::YcbcrRange::kLimited}},
    {",colorimetry=bt709", {quillon::YcbcrMatrix::kBT709, quillon::YcbcrRange::kLimited}},
    {",colorimetry=bt2020", {quillon::YcbcrMatrix::kBT2020, quillon::YcbcrRange::kLimited}},
    {",colorimetry=1:4:16:4", {quillon::YcbcrMatrix::kBT601, quillon::YcbcrRange::kFull}},
    {",colorimetry=1:3:5:1", {quillon::YcbcrMatrix::kBT709, quillon::YcbcrRange::kFull}},
    {",colorimetry=1:6:11:7", {quillon::YcbcrMatrix::kBT2020, quillon::YcbcrRange::kFull}},
};

// RGB16 at every size from every input, by the rule in the stream's own
// matrix and range, each in turn, and GStreamer's default where the caps
// name none.
TEST_F(ElementTest, Rgb16InTheStreamsColours) {
    uint32_t seed = 100;
    const size_t turns = G_N_ELEMENTS(kStreamColours) + 1;
    for (Size s : kSizes)
        for (GstVideoFormat from : kInputs) {
            const size_t turn = seed % turns;
            const bool named = turn < G_N_ELEMENTS(kStreamColours);
            const char* colorimetry = named ? kStreamColours[turn].caps : "";
            SCOPED_TRACE(std::string(name(from)) + colorimetry + " at " + sizeName(s));
            const GstVideoInfo in = infoFor(from, s);
            const std::vector<uint8_t> input = randomBytes(in.size, seed++);
            const std::vector<uint8_t> expected =
                rgbOf(pictureOf(input, in), GST_VIDEO_FORMAT_RGB16,
                      named ? kStreamColours[turn].colours : defaultColours(s));
            Element e;
            e.setCaps(capsFor(name(from), s, colorimetry), capsFor("RGB16", s));
            GstBuffer* result = e.convert(bufferOf(input));
            ASSERT_NE(result, nullptr) << e.firstMessage(GST_MESSAGE_ERROR);
            EXPECT_TRUE(bytesOf(result) == expected);
            gst_buffer_unref(result);
        }
}

// Whether negotiated caps carry this colorimetry, however it is spelt.
bool hasColorimetry(const std::string& caps, const char* expected) {
    GstCaps* c = gst_caps_from_string(caps.c_str());
    GstVideoInfo info;
    GstVideoColorimetry want;
    const bool same = c != nullptr && gst_video_info_from_caps(&info, c) &&
                      gst_video_colorimetry_from_string(&want, expected) &&
                      gst_video_colorimetry_is_equal(&want, &info.colorimetry);
    if (c) gst_caps_unref(c);
    return same;
}

// Every RGB layout at least once, from every input at least once, in each
// matrix and range: whole frames against the rule, and the output caps
// saying full-range RGB in the input's transfer and primaries.
TEST_F(ElementTest, RgbLayoutsInTheStreamsColours) {
    using M = quillon::YcbcrMatrix;
    using R = quillon::YcbcrRange;
    struct Case {
        GstVideoFormat from, to;
        Size size;
        const char* colorimetry;  // caps field of the input, or none
        Colours colours;
        const char* out;  // the output's colorimetry
    } cases[] = {
        {GST_VIDEO_FORMAT_NV12_64Z32, GST_VIDEO_FORMAT_RGBx, {130, 70}, ",colorimetry=bt601",
         {M::kBT601, R::kLimited}, "1:1:16:4"},
        {GST_VIDEO_FORMAT_NV12_16L32S, GST_VIDEO_FORMAT_BGRx, {200, 129}, ",colorimetry=bt709",
         {M::kBT709, R::kLimited}, "1:1:5:1"},
        {GST_VIDEO_FORMAT_NV12_4L4, GST_VIDEO_FORMAT_xRGB, {65, 33}, ",colorimetry=bt2020",
         {M::kBT2020, R::kLimited}, "1:1:11:7"},
        {GST_VIDEO_FORMAT_NV12_32L32, GST_VIDEO_FORMAT_xBGR, {130, 70}, ",colorimetry=1:4:16:4",
         {M::kBT601, R::kFull}, "1:1:16:4"},
        {GST_VIDEO_FORMAT_NV12_8L128, GST_VIDEO_FORMAT_RGBA, {200, 129}, ",colorimetry=1:3:5:1",
         {M::kBT709, R::kFull}, "1:1:5:1"},
        {GST_VIDEO_FORMAT_NV12, GST_VIDEO_FORMAT_BGRA, {65, 33}, ",colorimetry=1:6:11:7",
         {M::kBT2020, R::kFull}, "1:1:11:7"},
        {GST_VIDEO_FORMAT_NV21, GST_VIDEO_FORMAT_ARGB, {63, 31}, ",colorimetry=bt709",
         {M::kBT709, R::kLimited}, "1:1:5:1"},
        {GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_ABGR, {127, 63}, ",colorimetry=1:4:16:4",
         {M::kBT601, R::kFull}, "1:1:16:4"},
        {GST_VIDEO_FORMAT_YV12, GST_VIDEO_FORMAT_RGB, {129, 65}, ",colorimetry=bt2100-pq",
         {M::kBT2020, R::kLimited}, "1:1:14:7"},
        {GST_VIDEO_FORMAT_NV21, GST_VIDEO_FORMAT_BGR, {3, 3}, ",colorimetry=1:6:11:7",
         {M::kBT2020, R::kFull}, "1:1:11:7"},
        {GST_VIDEO_FORMAT_NV12_64Z32, GST_VIDEO_FORMAT_BGR16, {130, 70}, ",colorimetry=1:3:5:1",
         {M::kBT709, R::kFull}, "1:1:5:1"},
        // GStreamer's defaults: an SD and an HD picture that name no
        // colorimetry, and a range left unknown, which is limited.
        {GST_VIDEO_FORMAT_NV12, GST_VIDEO_FORMAT_RGBx, {720, 576}, "", {M::kBT601, R::kLimited},
         "1:1:16:4"},
        {GST_VIDEO_FORMAT_NV12_64Z32, GST_VIDEO_FORMAT_BGRx, {1280, 720}, "",
         {M::kBT709, R::kLimited}, "1:1:5:1"},
        {GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_RGB16, {65, 33}, ",colorimetry=0:3:5:1",
         {M::kBT709, R::kLimited}, "1:1:5:1"},
    };
    uint32_t seed = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name(c.from)) + c.colorimetry + " to " + name(c.to) + " at " +
                     sizeName(c.size));
        const GstVideoInfo in = infoFor(c.from, c.size);
        const std::vector<uint8_t> input = randomBytes(in.size, seed++);
        Element e;
        e.setCaps(capsFor(name(c.from), c.size, c.colorimetry), capsFor(name(c.to), c.size));
        GstBuffer* result = e.convert(bufferOf(input));
        ASSERT_NE(result, nullptr) << e.firstMessage(GST_MESSAGE_ERROR);
        EXPECT_TRUE(bytesOf(result) == rgbOf(pictureOf(input, in), c.to, c.colours));
        gst_buffer_unref(result);
        EXPECT_TRUE(hasColorimetry(e.srcCaps(), c.out)) << e.srcCaps();
    }
}

// The output's caps: YCbCr as the input said; RGB in full range and the RGB
// matrix with the input's transfer and primaries, also where downstream
// offers several, and whatever the matrix no warning.
TEST_F(ElementTest, ColorimetryOfTheOutput) {
    const Size s{128, 64};
    const std::vector<uint8_t> input = randomBytes(infoFor(GST_VIDEO_FORMAT_NV12_64Z32, s).size, 7);
    struct Case {
        const char* colorimetry;
        const char* to;
        const char* downstream;  // colorimetry field of downstream's caps
        const char* out;
    } cases[] = {
        {"bt709", "I420", "", "bt709"},
        {"bt601", "NV12", "", "bt601"},
        {"bt2020", "YV12", "", "bt2020"},
        {"bt709", "RGB16", "", "1:1:5:1"},
        {"bt601", "BGRx", "", "1:1:16:4"},
        {"bt2020", "RGB", "", "1:1:11:7"},
        {"bt709", "RGBA", ",colorimetry=(string){sRGB,2:1:5:1,1:1:5:1}", "1:1:5:1"},
        {"bt601", "BGR16", ",colorimetry=(string){sRGB,1:1:16:4}", "1:1:16:4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.colorimetry) + " to " + c.to);
        Element e;
        e.setCaps(capsFor("NV12_64Z32", s, (std::string(",colorimetry=") + c.colorimetry).c_str()),
                  capsFor(c.to, s, c.downstream));
        for (int i = 0; i < 3; ++i) {
            GstBuffer* out = e.convert(bufferOf(input));
            ASSERT_NE(out, nullptr) << e.firstMessage(GST_MESSAGE_ERROR);
            gst_buffer_unref(out);
        }
        EXPECT_TRUE(hasColorimetry(e.srcCaps(), c.out)) << e.srcCaps();
        EXPECT_EQ(e.count(GST_MESSAGE_WARNING), 0);
    }
}

// A buffer of `bytes` whose planes lie at `offsets` with `strides`, as a
// video meta says; `memories` cut it into separate blocks at those offsets
// (a V4L2 decoder's NV12MT frame has a block per plane).
GstBuffer* withMeta(const std::vector<uint8_t>& bytes, GstVideoFormat format, Size s,
                    const std::vector<gsize>& offsets, const std::vector<gint>& strides,
                    bool memoryPerPlane = false) {
    // The caller owns the returned buffer. With a memory per plane, the offsets must start at 0
    // and ascend, since each block runs from its plane's offset to the next one. The offsets in
    // the meta still count from the start of the buffer as a whole.
    GstBuffer* b;
    if (!memoryPerPlane) {
        b = bufferOf(bytes);
    } else {
        b = gst_buffer_new();
        for (size_t p = 0; p < offsets.size(); ++p) {
            // The last plane runs to the end of the data. A tiled 352x288 frame of 172032 bytes
            // with offsets 0 and 110592 becomes blocks of 110592 and 61440 bytes.
            const size_t end = p + 1 < offsets.size() ? offsets[p + 1] : bytes.size();
            GstMemory* m = gst_allocator_alloc(nullptr, end - offsets[p], nullptr);
            GstMapInfo map;
            gst_memory_map(m, &map, GST_MAP_WRITE);
            memcpy(map.data, bytes.data() + offsets[p], end - offsets[p]);
            gst_memory_unmap(m, &map);
            // The buffer takes over the memory, so it is not unreffed here. Blocks are appended in
            // plane order, which keeps the meta's offsets true across them.
            gst_buffer_append_memory(b, m);
        }
    }
    // The meta call is declared with arrays of GST_VIDEO_MAX_PLANES entries, so the shorter
    // vectors are copied into full-size arrays with zeros for the planes not used.
    gsize o[GST_VIDEO_MAX_PLANES] = {};
    gint st[GST_VIDEO_MAX_PLANES] = {};
    for (size_t p = 0; p < offsets.size(); ++p) {
        o[p] = offsets[p];
        st[p] = strides[p];
    }
    gst_buffer_add_video_meta_full(b, GST_VIDEO_FRAME_FLAG_NONE, format, guint(s.width),
                                   guint(s.height), guint(offsets.size()), o, st);
    return b;
}

// The picture's luma and chroma rows as NV12 planes of exactly `width`
// bytes a row, for laying out again.
struct LinearPlanes {
    std::vector<uint8_t> luma, chroma;
};
// The width must be at least the picture's width rounded up to even, since a chroma row holds a
// pair for each two columns: 65 pixels need 66 bytes.
LinearPlanes linearPlanes(const std::vector<uint8_t>& nv12, Size s, int width) {
    const GstVideoInfo info = infoFor(GST_VIDEO_FORMAT_NV12, s);
    const int chromaRows = (s.height + 1) / 2, chromaBytes = 2 * ((s.width + 1) / 2);
    // Bytes to the right of the picture hold filler, 0x5A for luma and 0xA5 for chroma. An element
    // that took the surface's width for the picture's would carry filler into its output and fail
    // the comparison.
    LinearPlanes l{std::vector<uint8_t>(size_t(width) * s.height, 0x5A),
                   std::vector<uint8_t>(size_t(width) * chromaRows, 0xA5)};
    for (int y = 0; y < s.height; ++y)
        memcpy(&l.luma[size_t(y) * width], &nv12[size_t(y) * info.stride[0]], size_t(s.width));
    for (int y = 0; y < chromaRows; ++y)
        memcpy(&l.chroma[size_t(y) * width], &nv12[info.offset[1] + size_t(y) * info.stride[1]],
               size_t(chromaBytes));
    return l;
}

// Places b at exactly byte `at`, filling any gap after a with 0x77. `at` must not be smaller than
// a's size, because the resize would then cut a short.
std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b, size_t at) {
    a.resize(at, 0x77);
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A surface of `columns` x `tileRows` tiles of tileWidth x tileHeight bytes,
// laid out by hand from `linear`, whose rows are the surface's width apart.
std::vector<uint8_t> tileByHand(const std::vector<uint8_t>& linear, int tileWidth, int tileHeight,
                                bool zOrder, int columns, int tileRows) {
    const int wide = columns * tileWidth, rows = tileRows * tileHeight;
    if (zOrder) return qtest::tilePlane(linear.data(), wide, rows, 0x33);
    return qtest::tileRowsPlane(linear.data(), wide, rows, tileWidth, tileHeight, columns, tileRows,
                                0x33);
}

// Tiled frames placed otherwise than GStreamer's default: the chroma tiles
// at the 8192-aligned offset other tiled readers use, each plane in its own
// memory, surfaces wider and taller than the picture in whole tiles, laid
// out by hand from each layout's description.
TEST_F(ElementTest, TiledPlacementsFromTheVideoMeta) {
    const Size sizes[] = {{352, 288}, {854, 480}, {130, 70}, {65, 33}, {1920, 1080}};
    for (const TileLayout& t : kTileLayouts)
        for (Size s : sizes)
            for (GstVideoFormat to : kYcbcrOutputs) {
                const GstVideoInfo def = infoFor(t.format, s), out = infoFor(to, s);
                const std::vector<uint8_t> input =
                    randomBytes(def.size, uint32_t(s.width * 7 + to + 1000 * t.format));
                const std::vector<uint8_t> expected = gstConverted(input, def, out);
                const std::vector<uint8_t> nv12 =
                    gstConverted(input, def, infoFor(GST_VIDEO_FORMAT_NV12, s));
                const std::vector<uint8_t> luma(input.begin(), input.begin() + def.offset[1]);
                const std::vector<uint8_t> chroma(input.begin() + def.offset[1], input.end());
                const gint lumaStride = def.stride[0], chromaStride = def.stride[1];

                struct Layout {
                    const char* name;
                    std::vector<uint8_t> bytes;
                    std::vector<gsize> offsets;
                    std::vector<gint> strides;
                    bool memoryPerPlane;
                };
                std::vector<Layout> layouts;
                const size_t aligned = (luma.size() + 8191) / 8192 * 8192;
                layouts.push_back({"chroma 8192-aligned", concat(luma, chroma, aligned),
                                   {0, aligned}, {lumaStride, chromaStride}, false});
                layouts.push_back({"a memory per plane", input, {0, def.offset[1]},
                                   {lumaStride, chromaStride}, true});
                // Two more tiles a row and one more tile row than needed,
                // which moves every tile (and pairs the last row of the Z
                // layout differently). Both planes' tiles are as wide.
                const int pictureColumns = (s.width + t.lumaWidth - 1) / t.lumaWidth;
                const int columns = pictureColumns + (t.zOrder ? pictureColumns % 2 : 0) + 2;
                const int wide = columns * t.lumaWidth;
                const int lumaTileRows = (s.height + t.lumaRows - 1) / t.lumaRows + 1;
                const int chromaTileRows =
                    ((s.height + 1) / 2 + t.chromaRows - 1) / t.chromaRows + 1;
                const LinearPlanes l = linearPlanes(nv12, s, wide);
                std::vector<uint8_t> tallLuma(size_t(wide) * lumaTileRows * t.lumaRows, 0x5A);
                std::vector<uint8_t> tallChroma(size_t(wide) * chromaTileRows * t.chromaRows, 0xA5);
                std::copy(l.luma.begin(), l.luma.end(), tallLuma.begin());
                std::copy(l.chroma.begin(), l.chroma.end(), tallChroma.begin());
                const std::vector<uint8_t> tl =
                    tileByHand(tallLuma, t.lumaWidth, t.lumaRows, t.zOrder, columns, lumaTileRows);
                const std::vector<uint8_t> tc = tileByHand(tallChroma, t.chromaWidth, t.chromaRows,
                                                           t.zOrder, columns, chromaTileRows);
                layouts.push_back({"wider and taller surface", concat(tl, tc, tl.size()),
                                   {0, tl.size()},
                                   {GST_VIDEO_TILE_MAKE_STRIDE(columns, lumaTileRows),
                                    GST_VIDEO_TILE_MAKE_STRIDE(columns, chromaTileRows)},
                                   false});
                for (const Layout& layout : layouts) {
                    SCOPED_TRACE(std::string(name(t.format)) + ", " + layout.name + " to " +
                                 name(to) + " at " + sizeName(s));
                    Element e;
                    e.setCaps(capsFor(name(t.format), s), capsFor(name(to), s));
                    GstBuffer* result =
                        e.convert(withMeta(layout.bytes, t.format, s, layout.offsets,
                                           layout.strides, layout.memoryPerPlane));
                    ASSERT_NE(result, nullptr) << e.firstMessage(GST_MESSAGE_ERROR);
                    EXPECT_TRUE(bytesOf(result) == expected);
                    gst_buffer_unref(result);
                }
            }
}

// Linear frames with long strides, odd ones included, and their planes in
// another order than GStreamer's, with gaps between them.
TEST_F(ElementTest, LinearInputsWithStridesAndOffsetsFromTheVideoMeta) {
    const Size sizes[] = {{352, 288}, {65, 33}, {3, 3}, {854, 480}};
    for (Size s : sizes)
        for (GstVideoFormat from : {GST_VIDEO_FORMAT_NV12, GST_VIDEO_FORMAT_NV21,
                                    GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_YV12})
            for (GstVideoFormat to : kYcbcrOutputs) {
                if (from == to) continue;
                SCOPED_TRACE(std::string(name(from)) + " to " + name(to) + " at " + sizeName(s));
                const GstVideoInfo def = infoFor(from, s);
                const std::vector<uint8_t> input = randomBytes(def.size, uint32_t(s.height + from * 31));
                const std::vector<uint8_t> expected = gstConverted(input, def, infoFor(to, s));
                // Last plane first, each row `stride + 67` bytes apart, 99
                // bytes between planes.
                const guint n = GST_VIDEO_INFO_N_PLANES(&def);
                std::vector<gsize> offsets(n);
                std::vector<gint> strides(n);
                std::vector<uint8_t> bytes;
                for (guint k = 0; k < n; ++k) {
                    const guint p = n - 1 - k;
                    const int rows = p == 0 ? s.height : (s.height + 1) / 2;
                    strides[p] = def.stride[p] + 67;
                    bytes.resize(bytes.size() + 99, 0x99);
                    offsets[p] = bytes.size();
                    bytes.resize(bytes.size() + size_t(strides[p]) * rows, 0x99);
                    for (int y = 0; y < rows; ++y)
                        memcpy(&bytes[offsets[p] + size_t(y) * strides[p]],
                               &input[def.offset[p] + size_t(y) * def.stride[p]], size_t(def.stride[p]));
                }
                Element e;
                e.setCaps(capsFor(name(from), s), capsFor(name(to), s));
                GstBuffer* result = e.convert(withMeta(bytes, from, s, offsets, strides));
                ASSERT_NE(result, nullptr) << e.firstMessage(GST_MESSAGE_ERROR);
                EXPECT_TRUE(bytesOf(result) == expected);
                gst_buffer_unref(result);
            }
}

// Downstream's pool pads every row and plane; the element writes through
// the strides and offsets of the meta on each buffer it gets.
GstPadProbeReturn offerPaddedPool(GstPad*, GstPadProbeInfo* info, gpointer) {
    // Runs as a probe on the pad the element feeds. Queries other than ALLOCATION go on to the
    // harness untouched.
    GstQuery* q = GST_PAD_PROBE_INFO_QUERY(info);
    if (GST_QUERY_TYPE(q) != GST_QUERY_ALLOCATION) return GST_PAD_PROBE_OK;
    GstCaps* caps;
    // The caps still belong to the query and are not unreffed here.
    gst_query_parse_allocation(q, &caps, nullptr);
    GstVideoInfo vi;
    gst_video_info_from_caps(&vi, caps);
    GstVideoAlignment align;
    gst_video_alignment_reset(&align);
    align.padding_right = 37;
    align.padding_bottom = 6;
    align.padding_top = 2;
    // Rewrites strides, offsets and size in the info for the padded picture. This has to happen
    // before the pool is configured, because vi.size is used both for the pool and for the answer
    // to the query.
    gst_video_info_align(&vi, &align);
    GstBufferPool* pool = gst_video_buffer_pool_new();
    // The config is a copy owned by the caller until gst_buffer_pool_set_config takes it back. The
    // alignment takes effect only with both options set, as the padded layout is described by the
    // video meta.
    GstStructure* config = gst_buffer_pool_get_config(pool);
    gst_buffer_pool_config_set_params(config, caps, guint(vi.size), 0, 0);
    gst_buffer_pool_config_add_option(config, GST_BUFFER_POOL_OPTION_VIDEO_META);
    gst_buffer_pool_config_add_option(config, GST_BUFFER_POOL_OPTION_VIDEO_ALIGNMENT);
    gst_buffer_pool_config_set_video_alignment(config, &align);
    gst_buffer_pool_set_config(pool, config);
    gst_query_add_allocation_pool(q, pool, guint(vi.size), 0, 0);
    // Says that downstream understands video meta, without which an element has no way to hand
    // over rows with other than default strides.
    gst_query_add_allocation_meta(q, GST_VIDEO_META_API_TYPE, nullptr);
    // The query holds its own reference to the pool, so the local one is dropped.
    gst_object_unref(pool);
    // HANDLED marks the query as answered, so the harness does not go on to give an answer of its
    // own.
    return GST_PAD_PROBE_HANDLED;
}

TEST_F(ElementTest, OutputsThroughDownstreamsStrides) {
    const Size sizes[] = {{352, 288}, {65, 33}, {1920, 1080}};
    // Rows of 2, 3 and 4 bytes a pixel among them.
    const GstVideoFormat outputs[] = {GST_VIDEO_FORMAT_NV12,  GST_VIDEO_FORMAT_NV21,
                                      GST_VIDEO_FORMAT_I420,  GST_VIDEO_FORMAT_YV12,
                                      GST_VIDEO_FORMAT_RGB16, GST_VIDEO_FORMAT_BGRx,
                                      GST_VIDEO_FORMAT_RGB};
    for (const TileLayout& t : kTileLayouts)
        for (Size s : sizes)
            for (GstVideoFormat to : outputs) {
                SCOPED_TRACE(std::string(name(t.format)) + " to " + name(to) + " at " +
                             sizeName(s));
                const GstVideoInfo in = infoFor(t.format, s), out = infoFor(to, s);
                const std::vector<uint8_t> input =
                    randomBytes(in.size, uint32_t(s.width + to + t.format));
                const std::vector<uint8_t> expected =
                    GST_VIDEO_FORMAT_INFO_IS_RGB(out.finfo)
                        ? rgbOf(pictureOf(input, in), to, defaultColours(s))
                        : gstConverted(input, in, out);
                Element e;
                gst_pad_add_probe(e.h->sinkpad, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM,
                                  offerPaddedPool, nullptr, nullptr);
                e.setCaps(capsFor(name(t.format), s), capsFor(name(to), s));
                GstBuffer* result = e.convert(bufferOf(input));
                ASSERT_NE(result, nullptr) << e.firstMessage(GST_MESSAGE_ERROR);
                GstVideoMeta* meta = gst_buffer_get_video_meta(result);
                ASSERT_NE(meta, nullptr);
                EXPECT_NE(meta->stride[0], out.stride[0]);
                GstVideoFrame frame;
                ASSERT_TRUE(gst_video_frame_map(&frame, const_cast<GstVideoInfo*>(&out), result,
                                                GST_MAP_READ));
                for (guint c = 0; c < GST_VIDEO_FRAME_N_COMPONENTS(&frame); ++c) {
                    const guint p = guint(GST_VIDEO_FRAME_COMP_PLANE(&frame, c));
                    // A semi-planar row of pairs is compared whole, from its
                    // plane's start, for its first chroma component.
                    if (GST_VIDEO_FRAME_N_PLANES(&frame) == 2 && c == 2) continue;
                    const int rows = GST_VIDEO_FRAME_COMP_HEIGHT(&frame, c);
                    const size_t bytes = size_t(GST_VIDEO_FRAME_COMP_WIDTH(&frame, c)) *
                                         GST_VIDEO_FRAME_COMP_PSTRIDE(&frame, c);
                    for (int y = 0; y < rows; ++y) {
                        const uint8_t* got =
                            static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, p)) +
                            size_t(y) * GST_VIDEO_FRAME_PLANE_STRIDE(&frame, p);
                        const uint8_t* want = &expected[out.offset[p] + size_t(y) * out.stride[p]];
                        ASSERT_EQ(memcmp(got, want, bytes), 0) << "plane " << p << " row " << y;
                    }
                }
                gst_video_frame_unmap(&frame);
                gst_buffer_unref(result);
            }
}

// Frames that do not hold what their caps describe: an element error and a
// flow error, nothing read past the buffer (the sanitizer build checks).
TEST_F(ElementTest, BuffersThatDoNotHoldTheirFrame) {
    const Size s{352, 288};
    const GstVideoInfo tiled = infoFor(GST_VIDEO_FORMAT_NV12_64Z32, s);
    const std::vector<uint8_t> whole = randomBytes(tiled.size, 3);
    const gint lumaStride = tiled.stride[0], chromaStride = tiled.stride[1];
    struct Case {
        std::string name;
        std::string from;
        const char* to;
        GstBuffer* buffer;
    };
    std::vector<Case> cases = {
        {"tiled, one byte short", "NV12_64Z32", "I420",
         bufferOf(std::vector<uint8_t>(whole.begin(), whole.end() - 1))},
        {"tiled to RGB16, half the frame", "NV12_64Z32", "RGB16",
         bufferOf(std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2))},
        {"NV12, one byte short", "NV12", "I420",
         bufferOf(randomBytes(infoFor(GST_VIDEO_FORMAT_NV12, s).size - 1, 4))},
        {"YV12, empty", "YV12", "NV12", gst_buffer_new()},
        {"meta puts the chroma tiles past the end", "NV12_64Z32", "NV12",
         withMeta(whole, GST_VIDEO_FORMAT_NV12_64Z32, s, {0, tiled.size - 4096}, {lumaStride, chromaStride})},
        {"meta gives too few tiles a row", "NV12_64Z32", "NV12",
         withMeta(whole, GST_VIDEO_FORMAT_NV12_64Z32, s, {0, tiled.offset[1]},
                  {GST_VIDEO_TILE_MAKE_STRIDE(4, 9), chromaStride})},
        {"meta gives too few chroma tile rows", "NV12_64Z32", "NV12",
         withMeta(whole, GST_VIDEO_FORMAT_NV12_64Z32, s, {0, tiled.offset[1]},
                  {lumaStride, GST_VIDEO_TILE_MAKE_STRIDE(6, 4)})},
        // Room for all the tiles the strides count, so that only their
        // odd count is at fault.
        {"meta gives an odd count of tiles a row", "NV12_64Z32", "NV12",
         withMeta(randomBytes(7 * 14 * 2048, 3), GST_VIDEO_FORMAT_NV12_64Z32, s, {0, 7 * 9 * 2048},
                  {GST_VIDEO_TILE_MAKE_STRIDE(7, 9), GST_VIDEO_TILE_MAKE_STRIDE(7, 5)})},
        {"meta stride shorter than a row", "I420", "NV12",
         withMeta(whole, GST_VIDEO_FORMAT_I420, s, {0, 101376, 126720}, {352, 100, 176})},
        {"meta rows run past the end", "I420", "NV12",
         withMeta(std::vector<uint8_t>(whole.begin(), whole.begin() + 152064), GST_VIDEO_FORMAT_I420, s,
                  {0, 101376, 126720}, {352, 176, 200})},
    };
    // Each tiled layout's planes a byte short of their stored tiles, as the
    // layout's own tiles measure them, and strides with too few tiles.
    for (const TileLayout& t : kTileLayouts) {
        const GstVideoInfo info = infoFor(t.format, s);
        const gint ls = info.stride[0], cs = info.stride[1];
        const size_t lumaBytes = size_t(GST_VIDEO_TILE_X_TILES(ls)) * GST_VIDEO_TILE_Y_TILES(ls) *
                                 size_t(t.lumaWidth * t.lumaRows);
        const size_t chromaBytes = size_t(GST_VIDEO_TILE_X_TILES(cs)) * GST_VIDEO_TILE_Y_TILES(cs) *
                                   size_t(t.chromaWidth * t.chromaRows);
        const std::vector<uint8_t> both = randomBytes(lumaBytes + chromaBytes, 5);
        const std::vector<uint8_t> all = randomBytes(info.size, 6);
        const std::string from = name(t.format);
        cases.push_back({from + ", luma tiles one byte short", from, "NV12",
                         withMeta(both, t.format, s, {chromaBytes + 1, 0}, {ls, cs})});
        cases.push_back({from + ", chroma tiles one byte short", from, "I420",
                         withMeta(both, t.format, s, {0, lumaBytes + 1}, {ls, cs})});
        cases.push_back({from + ", too few tiles a row", from, "NV21",
                         withMeta(all, t.format, s, {0, info.offset[1]},
                                  {GST_VIDEO_TILE_MAKE_STRIDE(GST_VIDEO_TILE_X_TILES(ls) - 1,
                                                              GST_VIDEO_TILE_Y_TILES(ls)),
                                   cs})});
        cases.push_back(
            {from + ", too few chroma tile rows", from, "RGB16",
             withMeta(all, t.format, s, {0, info.offset[1]},
                      {ls, GST_VIDEO_TILE_MAKE_STRIDE(GST_VIDEO_TILE_X_TILES(cs),
                                                      GST_VIDEO_TILE_Y_TILES(cs) - 1)})});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Element e;
        e.setCaps(capsFor(c.from.c_str(), s), capsFor(c.to, s));
        EXPECT_EQ(gst_harness_push(e.h, c.buffer), GST_FLOW_ERROR);
        EXPECT_EQ(gst_harness_buffers_in_queue(e.h), 0u);
        // Found by the element's checks, before the library is called.
        const std::string message = e.firstMessage(GST_MESSAGE_ERROR);
        EXPECT_NE(message.find("does not hold"), std::string::npos) << message;
    }
}

// Caps that cannot be served fail to negotiate, and the message names what
// came in and what the element writes from it.
TEST_F(ElementTest, CapsThatCannotBeServed) {
    const Size s{64, 32};
    struct Case {
        const char* name;
        std::string in, out;
        const char* mentions;
    } cases[] = {
        {"no format the element writes", capsFor("NV12_64Z32", s), capsFor("GRAY8", s),
         "from NV12_64Z32 it writes NV12, NV21, I420, YV12, RGBx, BGRx, xRGB, xBGR, RGBA, BGRA, "
         "ARGB, ABGR, RGB, BGR, RGB16 or BGR16"},
        {"another size", capsFor("NV12_64Z32", s), capsFor("NV12", Size{128, 32}), "NV12_64Z32"},
        {"another colorimetry for YCbCr", capsFor("NV12_64Z32", s, ",colorimetry=bt709"),
         capsFor("I420", s, ",colorimetry=bt601"), "NV12_64Z32"},
        {"a tiled layout as output", capsFor("NV21", s), capsFor("NV12_16L32S", s),
         "from NV21 it writes NV12, NV21, I420, YV12, RGBx"},
        {"SMPTE 240M to RGB", capsFor("NV12", s, ",colorimetry=smpte240m"), capsFor("BGRx", s),
         "RGB only from the BT.601, BT.709 and BT.2020 matrices"},
        {"FCC to RGB", capsFor("NV12_4L4", s, ",colorimetry=2:2:5:1"), capsFor("RGB16", s),
         "RGB only from the BT.601, BT.709 and BT.2020 matrices"},
        {"limited-range RGB", capsFor("NV12_64Z32", s, ",colorimetry=bt709"),
         capsFor("BGRx", s, ",colorimetry=2:1:5:1"), "NV12_64Z32"},
        {"RGB in another transfer", capsFor("I420", s, ",colorimetry=bt709"),
         capsFor("RGBx", s, ",colorimetry=sRGB"), "I420"},
        {"fields stored apart", capsFor("NV12", s, ",interlace-mode=fields"), capsFor("I420", s),
         "interlace-mode=fields"},
        {"DMABuf out of a conversion", dmabufCapsFor("NV12_64Z32", s),
         dmabufCapsFor("NV12", s), "NV12_64Z32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Element e;
        e.setCaps(c.in, c.out);
        EXPECT_EQ(gst_harness_push(e.h, bufferOf(randomBytes(8192, 1))), GST_FLOW_NOT_NEGOTIATED);
        const std::string message = e.firstMessage(GST_MESSAGE_ERROR);
        EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
    }
}

// Interlaced input: RGB from interleaved frames, and from a mixed stream's
// frames flagged interlaced, takes each field's own chroma rows; a mixed
// stream's other frames convert as progressive ones, and YCbCr outputs keep
// every sample. Bands start on groups of four rows: 7 threads would cut the
// 70 rows of NV12 into bands of 10, which the library refuses.
TEST_F(ElementTest, InterlacedFramesTakeTheirFieldsChroma) {
    constexpr GstVideoInterlaceMode kInterleaved = GST_VIDEO_INTERLACE_MODE_INTERLEAVED;
    constexpr GstVideoInterlaceMode kMixed = GST_VIDEO_INTERLACE_MODE_MIXED;
    struct Case {
        GstVideoFormat from, to;
        Size size;
        GstVideoInterlaceMode mode;
        int threads;
    } cases[] = {
        {GST_VIDEO_FORMAT_NV12, GST_VIDEO_FORMAT_BGRx, {66, 38}, kInterleaved, 1},
        {GST_VIDEO_FORMAT_NV12, GST_VIDEO_FORMAT_RGB, {130, 70}, kInterleaved, 7},
        {GST_VIDEO_FORMAT_NV12_64Z32, GST_VIDEO_FORMAT_RGBA, {130, 68}, kInterleaved, 3},
        {GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_RGB16, {65, 34}, kMixed, 5},
        {GST_VIDEO_FORMAT_YV12, GST_VIDEO_FORMAT_xBGR, {66, 38}, kMixed, 4},
        {GST_VIDEO_FORMAT_NV12_4L4, GST_VIDEO_FORMAT_BGR16, {64, 36}, kMixed, 3},
        {GST_VIDEO_FORMAT_NV21, GST_VIDEO_FORMAT_I420, {130, 70}, kInterleaved, 7},
    };
    uint32_t seed = 500;
    for (const Case& c : cases) {
        const std::string mode = gst_video_interlace_mode_to_string(c.mode);
        SCOPED_TRACE(std::string(name(c.from)) + " " + mode + " to " + name(c.to) + " at " +
                     sizeName(c.size) + ", " + std::to_string(c.threads) + " threads");
        GstVideoInfo in, out;
        gst_video_info_set_interlaced_format(&in, c.from, c.mode, guint(c.size.width),
                                             guint(c.size.height));
        gst_video_info_set_interlaced_format(&out, c.to, c.mode, guint(c.size.width),
                                             guint(c.size.height));
        const std::string extra = ",interlace-mode=" + mode;
        Element e("quillonconvert n-threads=" + std::to_string(c.threads));
        e.setCaps(capsFor(name(c.from), c.size, extra.c_str()),
                  capsFor(name(c.to), c.size, extra.c_str()));
        // A mixed stream's frames one way and the other.
        for (const bool flagged : {true, false}) {
            if (!flagged && c.mode != GST_VIDEO_INTERLACE_MODE_MIXED) continue;
            SCOPED_TRACE(flagged ? "flagged interlaced" : "not flagged");
            const std::vector<uint8_t> input = randomBytes(in.size, seed++);
            const Picture picture = pictureOf(input, in);
            GstBuffer* b = bufferOf(input);
            if (flagged) GST_BUFFER_FLAG_SET(b, GST_VIDEO_BUFFER_FLAG_INTERLACED);
            GstBuffer* result = e.convert(b);
            ASSERT_NE(result, nullptr) << e.firstMessage(GST_MESSAGE_ERROR);
            if (GST_VIDEO_FORMAT_INFO_IS_RGB(out.finfo)) {
                EXPECT_TRUE(bytesOf(result) ==
                            rgbOf(picture, c.to, defaultColours(c.size), flagged));
            } else {
                const Picture got = pictureOf(bytesOf(result), out);
                EXPECT_TRUE(got.y == picture.y && got.cb == picture.cb && got.cr == picture.cr);
            }
            gst_buffer_unref(result);
        }
    }
}

void addMeta(GstBuffer* b, GstVideoFormat format, Size s, GstVideoInfo info) {
    gst_buffer_add_video_meta_full(b, GST_VIDEO_FRAME_FLAG_NONE, format, guint(s.width),
                                   guint(s.height), GST_VIDEO_INFO_N_PLANES(&info), info.offset,
                                   info.stride);
}

// DMABuf frames are read where they lie, in one memory or one a plane, and
// converted into ordinary memory.
TEST_F(ElementTest, ConvertsDmabufFramesIntoOrdinaryMemory) {
    struct Case {
        GstVideoFormat from, to;
        Size size;
        bool memoryPerPlane;
    } cases[] = {
        {GST_VIDEO_FORMAT_NV12_64Z32, GST_VIDEO_FORMAT_BGRx, {352, 288}, false},
        {GST_VIDEO_FORMAT_NV12_16L32S, GST_VIDEO_FORMAT_NV12, {352, 288}, true},
        {GST_VIDEO_FORMAT_NV21, GST_VIDEO_FORMAT_I420, {65, 33}, false},
        {GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_RGB16, {130, 70}, true},
    };
    GstAllocator* allocator = gst_dmabuf_allocator_new();
    uint32_t seed = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name(c.from)) + " to " + name(c.to) +
                     (c.memoryPerPlane ? ", a memfd a plane" : ""));
        const GstVideoInfo in = infoFor(c.from, c.size), out = infoFor(c.to, c.size);
        const std::vector<uint8_t> input = randomBytes(in.size, seed++);
        std::vector<size_t> cuts = {0};
        if (c.memoryPerPlane) cuts.assign(in.offset, in.offset + GST_VIDEO_INFO_N_PLANES(&in));
        GstBuffer* b = dmabufOf(allocator, input, cuts);
        if (c.memoryPerPlane) addMeta(b, c.from, c.size, in);
        ASSERT_TRUE(gst_is_dmabuf_memory(gst_buffer_peek_memory(b, 0)));
        Element e;
        e.setCaps(dmabufCapsFor(name(c.from), c.size), capsFor(name(c.to), c.size));
        GstBuffer* result = e.convert(b);
        ASSERT_NE(result, nullptr) << e.firstMessage(GST_MESSAGE_ERROR);
        const std::vector<uint8_t> expected =
            GST_VIDEO_FORMAT_INFO_IS_RGB(out.finfo)
                ? rgbOf(pictureOf(input, in), c.to, defaultColours(c.size))
                : gstConverted(input, in, out);
        EXPECT_TRUE(bytesOf(result) == expected);
        EXPECT_FALSE(gst_is_dmabuf_memory(gst_buffer_peek_memory(result, 0)));
        EXPECT_EQ(e.srcCaps().find("memory:DMABuf"), std::string::npos) << e.srcCaps();
        gst_buffer_unref(result);
    }
    gst_object_unref(allocator);
}

// With the same caps on both sides a DMABuf frame goes on as it came, and
// downstream is told DMABuf, also where it takes ordinary memory first.
TEST_F(ElementTest, PassesDmabufFramesThroughWhenTheCapsAgree) {
    const Size s{130, 70};
    GstAllocator* allocator = gst_dmabuf_allocator_new();
    for (GstVideoFormat format : kYcbcrOutputs)
        for (const bool ordinaryFirst : {false, true}) {
            SCOPED_TRACE(std::string(name(format)) +
                         (ordinaryFirst ? ", ordinary memory first" : ""));
            Element e;
            const std::string dmabuf = dmabufCapsFor(name(format), s);
            e.setCaps(dmabuf, ordinaryFirst ? capsFor(name(format), s) + ";" + dmabuf : dmabuf);
            GstBuffer* in = dmabufOf(allocator, randomBytes(infoFor(format, s).size, 10));
            GstBuffer* out = e.convert(gst_buffer_ref(in));
            EXPECT_EQ(out, in);
            EXPECT_NE(e.srcCaps().find("video/x-raw(memory:DMABuf)"), std::string::npos)
                << e.srcCaps();
            if (out) gst_buffer_unref(out);
            gst_buffer_unref(in);
        }
    gst_object_unref(allocator);
}

// DMABuf frames that do not hold what their caps and meta describe: an
// element error and a flow error, nothing read past the memfds (the
// sanitizer build checks).
TEST_F(ElementTest, DmabufFramesThatDoNotHoldTheirFrame) {
    const Size s{352, 288};
    const GstVideoInfo tiled = infoFor(GST_VIDEO_FORMAT_NV12_64Z32, s);
    const GstVideoInfo nv12 = infoFor(GST_VIDEO_FORMAT_NV12, s);
    const std::vector<uint8_t> whole = randomBytes(tiled.size, 12);
    const std::vector<uint8_t> half(whole.begin(), whole.begin() + whole.size() / 2);
    GstAllocator* allocator = gst_dmabuf_allocator_new();
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        GstBuffer* buffer;
    } cases[] = {
        {"tiled, half the frame", "NV12_64Z32", "BGRx", dmabufOf(allocator, half)},
        {"tiled, a memfd a plane, the chroma one short", "NV12_64Z32", "NV12", [&] {
             const std::vector<uint8_t> shorter(whole.begin(), whole.end() - 1);
             GstBuffer* b = dmabufOf(allocator, shorter, {0, tiled.offset[1]});
             addMeta(b, GST_VIDEO_FORMAT_NV12_64Z32, s, tiled);
             return b;
         }()},
        {"NV12, one byte short", "NV12", "RGBA",
         dmabufOf(allocator, randomBytes(nv12.size - 1, 13))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Element e;
        e.setCaps(dmabufCapsFor(c.from, s), capsFor(c.to, s));
        EXPECT_EQ(gst_harness_push(e.h, c.buffer), GST_FLOW_ERROR);
        EXPECT_EQ(gst_harness_buffers_in_queue(e.h), 0u);
        const std::string message = e.firstMessage(GST_MESSAGE_ERROR);
        EXPECT_NE(message.find("does not hold"), std::string::npos) << message;
    }
    gst_object_unref(allocator);
}

// Every input, as bands start on its own tile rows (8 x 128 tiles cut 1080
// rows into 9 bands at most, 4 x 4 ones into 270).
TEST_F(ElementTest, SameFramesForEveryThreadCount) {
    const Size sizes[] = {{129, 65}, {200, 129}, {1920, 1080}, {3840, 2160}};
    for (GstVideoFormat from : kInputs)
        for (Size s : sizes) {
            const std::vector<uint8_t> input =
                randomBytes(infoFor(from, s).size, uint32_t(s.height + from));
            for (GstVideoFormat to : kOutputs) {
                if (from == to) continue;
                SCOPED_TRACE(std::string(name(from)) + " to " + name(to) + " at " + sizeName(s));
                std::vector<uint8_t> first;
                for (int threads : {1, 3, 8}) {
                    Element e("quillonconvert n-threads=" + std::to_string(threads));
                    e.setCaps(capsFor(name(from), s), capsFor(name(to), s));
                    for (int frame = 0; frame < 2; ++frame) {
                        GstBuffer* result = e.convert(bufferOf(input));
                        ASSERT_NE(result, nullptr) << e.firstMessage(GST_MESSAGE_ERROR);
                        if (first.empty()) first = bytesOf(result);
                        else EXPECT_TRUE(bytesOf(result) == first) << threads << " threads";
                        gst_buffer_unref(result);
                    }
                }
            }
        }
}

// Starts the band threads before band kFailing and fails on that one.
template <int kFailing>
std::thread failingAt(qgst::BandWorkers::Serve serve, qgst::BandWorkers* pool, int band) {
    if (band == kFailing)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return qgst::BandWorkers::startThread(serve, pool, band);
}

// Band threads that cannot be started, none or only some: every frame is
// converted all the same, on the streaming thread, with one warning.
TEST_F(ElementTest, ConvertsAloneWhenBandThreadsCannotStart) {
    const Size s{1920, 1080};
    const GstVideoInfo in = infoFor(GST_VIDEO_FORMAT_NV12_64Z32, s);
    const std::vector<uint8_t> input = randomBytes(in.size, 11);
    const std::vector<uint8_t> expected =
        gstConverted(input, in, infoFor(GST_VIDEO_FORMAT_I420, s));
    for (qgst::BandWorkers::StartThread start : {failingAt<1>, failingAt<3>}) {
        Element e("quillonconvert n-threads=4");
        GstElement* convert = gst_harness_find_element(e.h, "quillonconvert");
        qgst::setStartThread(GST_QUILLON_CONVERT(convert), start);
        gst_object_unref(convert);
        e.setCaps(capsFor("NV12_64Z32", s), capsFor("I420", s));
        for (int frame = 0; frame < 3; ++frame) {
            GstBuffer* result = e.convert(bufferOf(input));
            ASSERT_NE(result, nullptr);
            EXPECT_TRUE(bytesOf(result) == expected) << "frame " << frame;
            gst_buffer_unref(result);
        }
        EXPECT_EQ(e.count(GST_MESSAGE_WARNING), 1);
        EXPECT_EQ(e.count(GST_MESSAGE_ERROR), 0);
    }
}

// Frames whose caps agree on both sides are the same buffers, not copies.
TEST_F(ElementTest, PassesThroughWhenTheCapsAgree) {
    for (const char* format : {"NV12", "NV21", "I420", "YV12"}) {
        SCOPED_TRACE(format);
        const Size s{65, 33};
        Element e;
        e.setCaps(capsFor(format, s), capsFor(format, s));
        GstBuffer* in = bufferOf(randomBytes(infoFor(gst_video_format_from_string(format), s).size, 9));
        GstBuffer* out = e.convert(gst_buffer_ref(in));
        EXPECT_EQ(out, in);
        gst_buffer_unref(out);
        gst_buffer_unref(in);
    }
}

// Upstream, a decoder among them, asks what the element takes for what
// downstream takes: every input for each output, in ordinary memory and in
// DMABuf; for a DMABuf output, only itself in DMABuf.
TEST_F(ElementTest, EveryInputIsOfferedForEachOutput) {
    const Size s{64, 32};
    std::vector<GstVideoFormat> outputs(std::begin(kYcbcrOutputs), std::end(kYcbcrOutputs));
    outputs.insert(outputs.end(), std::begin(kRgbOutputs), std::end(kRgbOutputs));
    for (GstVideoFormat to : outputs)
        for (const bool dmabufOut : {false, true}) {
            if (dmabufOut && GST_VIDEO_FORMAT_INFO_IS_RGB(gst_video_format_get_info(to))) continue;
            Element e;
            gst_harness_set_sink_caps_str(
                e.h, (dmabufOut ? dmabufCapsFor(name(to), s) : capsFor(name(to), s)).c_str());
            GstCaps* offered = gst_pad_peer_query_caps(e.h->srcpad, nullptr);
            for (GstVideoFormat from : kInputs)
                for (const bool dmabufIn : {false, true}) {
                    const std::string in =
                        dmabufIn ? dmabufCapsFor(name(from), s) : capsFor(name(from), s);
                    GstCaps* one = gst_caps_from_string(in.c_str());
                    const bool served = !dmabufOut || (dmabufIn && from == to);
                    EXPECT_EQ(gst_caps_can_intersect(offered, one) != FALSE, served)
                        << in << " for " << (dmabufOut ? "DMABuf " : "") << name(to) << ": "
                        << gst_caps_to_string(offered);
                    gst_caps_unref(one);
                }
            gst_caps_unref(offered);
        }
}

// Upstream, a decoder among them, is offered a pool of buffers with video
// meta to write its frames into.
TEST_F(ElementTest, OffersAPoolWithVideoMeta) {
    const Size s{352, 288};
    Element e;
    e.setCaps(capsFor("NV12_64Z32", s), capsFor("I420", s));
    GstCaps* caps = gst_caps_from_string(capsFor("NV12_64Z32", s).c_str());
    GstQuery* query = gst_query_new_allocation(caps, TRUE);
    // Asks the element's input through the harness's sending pad, as an upstream element would,
    // after the caps have been set on both sides.
    ASSERT_TRUE(gst_pad_peer_query(e.h->srcpad, query));
    ASSERT_GE(gst_query_get_n_allocation_pools(query), 1u);
    GstBufferPool* pool;
    guint size, min, max;
    // Parsing returns a new reference to the pool, which is dropped at the end of the test.
    gst_query_parse_nth_allocation_pool(query, 0, &pool, &size, &min, &max);
    ASSERT_NE(pool, nullptr);
    EXPECT_GE(size, infoFor(GST_VIDEO_FORMAT_NV12_64Z32, s).size);
    EXPECT_TRUE(gst_query_find_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr));
    // Its buffers carry the meta and convert like any other.
    GstStructure* config = gst_buffer_pool_get_config(pool);
    EXPECT_TRUE(gst_buffer_pool_config_has_option(config, GST_BUFFER_POOL_OPTION_VIDEO_META));
    // This config is a copy that is only read and not handed back to the pool, so it has to be
    // freed.
    gst_structure_free(config);
    // A pool gives out buffers only while active, and it must already be configured to become so.
    // The test sets no config of its own, so the one the element chose is what is tried.
    ASSERT_TRUE(gst_buffer_pool_set_active(pool, TRUE));
    GstBuffer* b = nullptr;
    ASSERT_EQ(gst_buffer_pool_acquire_buffer(pool, &b, nullptr), GST_FLOW_OK);
    EXPECT_NE(gst_buffer_get_video_meta(b), nullptr);
    // The conversion takes over the acquired buffer. Its contents were not filled in, so the test
    // checks that a frame comes out but not what it holds.
    GstBuffer* out = e.convert(b);
    EXPECT_NE(out, nullptr);
    if (out) gst_buffer_unref(out);
    gst_buffer_pool_set_active(pool, FALSE);
    gst_object_unref(pool);
    gst_query_unref(query);
    gst_caps_unref(caps);
}

// A DMABuf producer allocates its own buffers: it is offered the meta and
// no pool of ordinary memory.
TEST_F(ElementTest, OffersDmabufProducersOnlyTheMeta) {
    const Size s{352, 288};
    Element e;
    e.setCaps(dmabufCapsFor("NV12_64Z32", s), capsFor("I420", s));
    GstCaps* caps = gst_caps_from_string(dmabufCapsFor("NV12_64Z32", s).c_str());
    GstQuery* query = gst_query_new_allocation(caps, TRUE);
    ASSERT_TRUE(gst_pad_peer_query(e.h->srcpad, query));
    EXPECT_EQ(gst_query_get_n_allocation_pools(query), 0u);
    EXPECT_TRUE(gst_query_find_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr));
    gst_query_unref(query);
    gst_caps_unref(caps);
}

}  // namespace

int main(int argc, char** argv) {
    // GStreamer takes its own options out of the arguments first, and GoogleTest then reads what
    // is left.
    gst_init(&argc, &argv);
    // A critical or a warning from GLib is a fault of the element or the test.
    g_log_set_always_fatal(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING));
    // Registered in this process rather than loaded from the plugin file, so
    // that sanitizer builds test the element too.
    gst_element_register(nullptr, "quillonconvert", GST_RANK_NONE, GST_TYPE_QUILLON_CONVERT);
    ::testing::InitGoogleTest(&argc, argv);
    // The result is kept so that gst_deinit runs after the last test has released its elements; no
    // GStreamer call may follow it.
    const int result = RUN_ALL_TESTS();
    gst_deinit();
    return result;
}
