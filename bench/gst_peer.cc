/*
 * Runs GStreamer's converter on a tiled frame and checks where GStreamer would place a tiled
 * layout. GstConversion::make does all the set-up: it copies the source into GStreamer's
 * placement, maps both buffers and creates the converter. After that, run repeats only the
 * conversion, and row reads its output. Everything lives in State, whose destructor also cleans up
 * when make gives up partway. comparePlacement converts nothing and only sets GStreamer's computed
 * layout against a SourceFrame.
 */
#include "gst_peer.h"

#include <gst/video/video.h>
#include <string.h>

#include <algorithm>

namespace qbench {

// Outside the mapping steps in make, a non-null GstBuffer means its frame is mapped, and the
// destructor relies on that. The byte buffers are members, so they are freed after the destructor
// body has let go of the GstBuffers wrapping them.
struct GstConversion::State {
    Buffer source, destination;
    GstVideoInfo in, out;
    GstBuffer* inBuffer = nullptr;
    GstBuffer* outBuffer = nullptr;
    GstVideoFrame inFrame, outFrame;
    GstVideoConverter* converter = nullptr;

    ~State() {
        if (converter) gst_video_converter_free(converter);
        if (outBuffer) {
            gst_video_frame_unmap(&outFrame);
            gst_buffer_unref(outBuffer);
        }
        if (inBuffer) {
            gst_video_frame_unmap(&inFrame);
            gst_buffer_unref(inBuffer);
        }
    }
};

namespace {

GstVideoFormat formatFor(int to) {
    switch (to) {
        case SP: return GST_VIDEO_FORMAT_NV12;
        case YUV420P: return GST_VIDEO_FORMAT_I420;
        case YVU420P: return GST_VIDEO_FORMAT_YV12;
        case RGB565: return GST_VIDEO_FORMAT_RGB16;
        default: return GST_VIDEO_FORMAT_UNKNOWN;
    }
}

// The caller's memory as a buffer, without a copy or a release of its own.
GstBuffer* wrap(Buffer& bytes) {
    // With no destroy callback, the Buffer must keep its storage, neither resized nor freed, until
    // the GstBuffer is released.
    return gst_buffer_new_wrapped_full(GstMemoryFlags(0), bytes.data(), bytes.size(), 0,
                                       bytes.size(), nullptr, nullptr);
}

void initialise() {
    // The static's initialiser runs once even with concurrent callers, so make and
    // comparePlacement can both call this first.
    static const bool initialised = [] {
        gst_init(nullptr, nullptr);
        return true;
    }();
    (void)initialised;
}

}  // namespace

GstConversion::GstConversion(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because unique_ptr needs the complete State to delete it.
GstConversion::~GstConversion() = default;

std::unique_ptr<GstConversion> GstConversion::make(const Frame& tiled, int to) {
    const GstVideoFormat outFormat = formatFor(to);
    if (tiled.src.format != NV12Tile || outFormat == GST_VIDEO_FORMAT_UNKNOWN) return nullptr;
    initialise();

    auto s = std::make_unique<State>();
    // The picture's size, not the padded buffer's; GStreamer does its own rounding to tiles.
    const int w = int(tiled.src.cropWidth), h = int(tiled.src.cropHeight);
    if (!gst_video_info_set_format(&s->in, GST_VIDEO_FORMAT_NV12_64Z32, w, h) ||
        !gst_video_info_set_format(&s->out, outFormat, w, h)) {
        return nullptr;
    }

    // The same picture: the luma tiles as they are, the chroma tiles moved
    // from the library's aligned offset to GStreamer's.
    const size_t lumaBytes = tiled.src.width * tiled.src.height;
    // Must match the offset makeFrame uses: a 128 x 32 frame has 4096 luma bytes, yet its chroma
    // starts at 8192.
    const size_t quillonChroma = (lumaBytes + 8191) / 8192 * 8192;
    const size_t gstChroma = s->in.offset[1];
    s->source.assign(s->in.size, 0);
    memcpy(s->source.data(), tiled.source.data(), std::min(lumaBytes, gstChroma));
    // Bounded by what the source holds and what GStreamer's plane has room for; bytes not copied
    // stay zero. The source must reach past quillonChroma, or the unsigned subtraction wraps.
    memcpy(s->source.data() + gstChroma, tiled.source.data() + quillonChroma,
           std::min(tiled.source.size() - quillonChroma, s->in.size - gstChroma));
    s->destination.assign(s->out.size, 0);

    s->inBuffer = wrap(s->source);
    if (!gst_video_frame_map(&s->inFrame, &s->in, s->inBuffer, GST_MAP_READ)) {
        // Released and cleared here because the destructor would otherwise unmap a frame that was
        // never mapped.
        gst_buffer_unref(s->inBuffer);
        s->inBuffer = nullptr;
        return nullptr;
    }
    s->outBuffer = wrap(s->destination);
    if (!gst_video_frame_map(&s->outFrame, &s->out, s->outBuffer, GST_MAP_WRITE)) {
        gst_buffer_unref(s->outBuffer);
        s->outBuffer = nullptr;
        return nullptr;
    }
    // One thread, like the library; no dithering, which the library does not do.
    GstStructure* config = gst_structure_new(
        "GstVideoConverter", GST_VIDEO_CONVERTER_OPT_THREADS, G_TYPE_UINT, 1u,
        GST_VIDEO_CONVERTER_OPT_DITHER_METHOD, GST_TYPE_VIDEO_DITHER_METHOD, GST_VIDEO_DITHER_NONE,
        nullptr);
    // The converter takes ownership of config, so it is not freed here.
    s->converter = gst_video_converter_new(&s->in, &s->out, config);
    if (!s->converter) return nullptr;
    return std::unique_ptr<GstConversion>(new GstConversion(std::move(s)));
}

// The frames stay mapped between calls, so a run costs the conversion alone and overwrites the
// previous output.
void GstConversion::run() {
    gst_video_converter_frame(state_->converter, &state_->inFrame, &state_->outFrame);
}

// The spans point into State and last only as long as this object.
std::vector<Span> GstConversion::buffers() const {
    return {{state_->source.data(), state_->source.size()},
            {state_->destination.data(), state_->destination.size()}};
}

// y counts rows of that plane, so an I420 chroma plane has half as many as luma. The step is
// GStreamer's stride, which may be wider than the row's samples.
const uint8_t* GstConversion::row(int plane, int y) const {
    return static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&state_->outFrame, plane)) +
           size_t(y) * GST_VIDEO_FRAME_PLANE_STRIDE(&state_->outFrame, plane);
}

std::string comparePlacement(const char* layout, const quillon::SourceFrame& src,
                             size_t chromaOffset) {
    initialise();
    const GstVideoFormat format = gst_video_format_from_string(layout);
    if (format == GST_VIDEO_FORMAT_UNKNOWN) return "";
    GstVideoInfo info;
    if (!gst_video_info_set_format(&info, format, guint(src.width), guint(src.height))) {
        return "not placed by GStreamer";
    }
    std::string differs;
    for (int p = 0; p < 2; ++p) {
        // For tiled formats GStreamer packs the tile counts into the stride, columns in the low 16
        // bits and rows above them: 20 x 23 tiles is 23 * 65536 + 20 = 1507348.
        const guint stride = guint(info.stride[p]);
        if (int32_t(GST_VIDEO_TILE_X_TILES(stride)) != src.plane[p].tilesPerRow ||
            int32_t(GST_VIDEO_TILE_Y_TILES(stride)) != src.plane[p].tileRows) {
            differs += std::string(differs.empty() ? "" : ", ") + "plane " + std::to_string(p) +
                       " has " + std::to_string(GST_VIDEO_TILE_X_TILES(stride)) + " x " +
                       std::to_string(GST_VIDEO_TILE_Y_TILES(stride)) + " tiles";
        }
    }
    if (info.offset[0] != 0 || info.offset[1] != chromaOffset) {
        differs += std::string(differs.empty() ? "" : ", ") + "chroma is at byte " +
                   std::to_string(info.offset[1]);
    }
    // Differences are joined with commas, giving for example "unlike GStreamer, whose plane 1 has
    // 20 x 12 tiles, chroma is at byte 942080".
    return differs.empty() ? kAsGstreamer : "unlike GStreamer, whose " + differs;
}

}  // namespace qbench
