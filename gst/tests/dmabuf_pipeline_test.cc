// quillonconvert in a pipeline an application feeds: appsrc pushes tiled
// frames in DMABuf memory, memfds wrapped by GStreamer's dmabuf allocator as
// a decoder exports them, through the element on its own band threads to
// appsink, as BGRx and as NV12 in ordinary memory, frame after frame; a
// frame too short for its caps stops the pipeline with the element's error.
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_frames.h"
#include "quillon_convert.h"

namespace {

using namespace qgsttest;

// 1280 is twenty whole 64-byte tiles, but 720 is 22.5 tile rows of 32, so the last luma tile row
// is only half picture and its padding must stay out of the output.
constexpr Size kSize{1280, 720};  // BT.709 by GStreamer's default
constexpr int kFrames = 4;
// Bounds each wait, so a stalled pipeline gives null and a failed assertion instead of a hang.
constexpr GstClockTime kWait = 20 * GST_SECOND;

struct Pipeline {
    GstElement* pipeline;
    GstAppSrc* src;
    GstAppSink* sink;

    explicit Pipeline(const std::string& to) {
        const std::string description =
            "appsrc name=src format=time ! quillonconvert name=convert n-threads=3 ! "
            "video/x-raw,format=" + to + " ! appsink name=sink sync=false";
        GError* error = nullptr;
        pipeline = gst_parse_launch(description.c_str(), &error);
        EXPECT_EQ(error, nullptr) << (error ? error->message : "");
        g_clear_error(&error);
        // These lookups return new references, which the destructor drops along with the
        // pipeline's own.
        src = GST_APP_SRC(gst_bin_get_by_name(GST_BIN(pipeline), "src"));
        sink = GST_APP_SINK(gst_bin_get_by_name(GST_BIN(pipeline), "sink"));
        GstCaps* caps = gst_caps_from_string(
            ("video/x-raw(memory:DMABuf),format=NV12_64Z32,width=" + std::to_string(kSize.width) +
             ",height=" + std::to_string(kSize.height) + ",framerate=30/1")
                .c_str());
        gst_app_src_set_caps(src, caps);
        gst_caps_unref(caps);
        // Only failure is ruled out: a pipeline whose sink has no frame yet normally changes state
        // asynchronously.
        EXPECT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    }
    ~Pipeline() {
        // Going to NULL stops the streaming threads, and must come before the last references are
        // dropped.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(src);
        gst_object_unref(sink);
        gst_object_unref(pipeline);
    }
    void push(GstBuffer* b, int frame) {
        // Multiplying before dividing keeps rounding from adding up: frame 3 gets exactly
        // 100000000 ns, where three steps of 33333333 would give 99999999.
        GST_BUFFER_PTS(b) = GstClockTime(frame) * GST_SECOND / 30;
        GST_BUFFER_DURATION(b) = GST_SECOND / 30;
        // The push takes ownership of the buffer, even when it fails, so callers don't unref it.
        EXPECT_EQ(gst_app_src_push_buffer(src, b), GST_FLOW_OK);
    }
    // The message that ends the stream: end of stream or an error.
    GstMessage* end() {
        GstBus* bus = gst_element_get_bus(pipeline);
        // Other messages popped on the way are discarded; null means neither kind came in time,
        // and the caller unrefs what it gets.
        GstMessage* m = gst_bus_timed_pop_filtered(
            bus, kWait, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        gst_object_unref(bus);
        return m;
    }
};

TEST(DmabufPipeline, TiledFramesToBgrxAndNv12) {
    const GstVideoInfo tiled = infoFor(GST_VIDEO_FORMAT_NV12_64Z32, kSize);
    GstAllocator* allocator = gst_dmabuf_allocator_new();
    for (const char* to : {"BGRx", "NV12"}) {
        SCOPED_TRACE(to);
        const GstVideoFormat format = gst_video_format_from_string(to);
        Pipeline p(to);
        std::vector<std::vector<uint8_t>> expected;
        for (int i = 0; i < kFrames; ++i) {
            // A seed per frame, 40 to 43, makes a repeated or reordered frame fail the comparison.
            const std::vector<uint8_t> input = randomBytes(tiled.size, uint32_t(40 + i));
            expected.push_back(format == GST_VIDEO_FORMAT_NV12
                                   ? gstConverted(input, tiled, infoFor(format, kSize))
                                   : rgbOf(pictureOf(input, tiled), format, defaultColours(kSize)));
            p.push(dmabufOf(allocator, input), i);
        }
        gst_app_src_end_of_stream(p.src);
        for (int i = 0; i < kFrames; ++i) {
            // Samples are pulled before waiting for the end, because appsink by default holds back
            // its end-of-stream message until its queued buffers are taken.
            GstSample* sample = gst_app_sink_try_pull_sample(p.sink, kWait);
            ASSERT_NE(sample, nullptr) << "frame " << i;
            // The buffer is borrowed from the sample and valid only until the sample is released.
            GstBuffer* b = gst_sample_get_buffer(sample);
            EXPECT_FALSE(gst_is_dmabuf_memory(gst_buffer_peek_memory(b, 0)));
            EXPECT_TRUE(bytesOf(b) == expected[size_t(i)]) << "frame " << i;
            gst_sample_unref(sample);
        }
        GstMessage* end = p.end();
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(GST_MESSAGE_TYPE(end), GST_MESSAGE_EOS);
        gst_message_unref(end);
    }
    gst_object_unref(allocator);
}

TEST(DmabufPipeline, AShortFrameStopsThePipeline) {
    const GstVideoInfo tiled = infoFor(GST_VIDEO_FORMAT_NV12_64Z32, kSize);
    GstAllocator* allocator = gst_dmabuf_allocator_new();
    Pipeline p("BGRx");
    // The frame takes 20 x 23 luma and 20 x 12 chroma tiles, 700 in all; half of that is 350, too
    // few even for the 460 luma tiles.
    p.push(dmabufOf(allocator, randomBytes(tiled.size / 2, 50)), 0);
    GstMessage* end = p.end();
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(GST_MESSAGE_TYPE(end), GST_MESSAGE_ERROR);
    GError* error = nullptr;
    gst_message_parse_error(end, &error, nullptr);
    // The source element may post its own error once the flow error reaches it, so the name shows
    // that the converter's came first.
    EXPECT_STREQ(GST_OBJECT_NAME(GST_MESSAGE_SRC(end)), "convert");
    EXPECT_NE(std::string(error->message).find("does not hold"), std::string::npos)
        << error->message;
    g_clear_error(&error);
    gst_message_unref(end);
    gst_object_unref(allocator);
}

}  // namespace

int main(int argc, char** argv) {
    gst_init(&argc, &argv);
    g_log_set_always_fatal(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING));
    // Registered in this process, so that sanitizer builds run the pipeline
    // too.
    gst_element_register(nullptr, "quillonconvert", GST_RANK_NONE, GST_TYPE_QUILLON_CONVERT);
    ::testing::InitGoogleTest(&argc, argv);
    // The result is kept so that GStreamer is shut down only after every test has released its
    // objects.
    const int result = RUN_ALL_TESTS();
    gst_deinit();
    return result;
}
