/**
 * SECTION:element-quillonconvert
 *
 * Converts frames as hardware video decoders hand them out, semi-planar 4:2:0
 * stored in tiles (NV12_64Z32, NV12_16L32S, NV12_4L4, NV12_32L32 and
 * NV12_8L128), and linear NV12, NV21, I420 and YV12 frames, into NV12, NV21,
 * I420, YV12 or RGB (RGBx, BGRx, xRGB, xBGR, RGBA, BGRA, ARGB, ABGR, RGB,
 * BGR, RGB16 and BGR16), with libquillon. It does not scale. Frames in
 * ordinary memory and in DMABuf memory are read.
 *
 * The YCbCr outputs hold the input's samples unchanged, byte for byte what
 * videoconvert writes for the same picture, and carry the input's
 * colorimetry. Where the output uses GStreamer's default strides, the bytes
 * between rows and planes that hold no picture are written as zero.
 *
 * RGB is converted by libquillon's integer rule in the input's own matrix
 * (BT.601, BT.709 or BT.2020; one the caps leave unknown as GStreamer
 * defaults it, BT.709 above 576 rows, else BT.601) and range, every
 * component within 1 of the exact conversion; x and A are 255, RGB16 and
 * BGR16 keep the top 5, 6 and 5 bits. The output says full range and the
 * RGB matrix with the input's transfer and primaries, which are not
 * converted. Streams of other matrices (FCC, SMPTE 240M) convert to YCbCr
 * only. Interleaved frames, and mixed streams' frames flagged interlaced,
 * take the chroma rows of each row's own field.
 *
 * With n-threads above 1 the frame is cut into bands of whole tile rows (pairs
 * of them for NV12_64Z32, groups of four rows for interlaced RGB) converted at
 * once; 0 picks the count from the frame's size and the processors. The
 * output is the same for every value. If the threads cannot be started, the
 * element posts a warning and converts on the streaming thread alone.
 *
 * ## Example launch lines
 * |[
 * gst-launch-1.0 filesrc location=decoded.nv12tile blocksize=3133440 !
 *     video/x-raw,format=NV12_64Z32,width=1920,height=1080,framerate=30/1 !
 *     quillonconvert ! autovideosink
 * gst-launch-1.0 v4l2src ! video/x-raw,format=NV12_64Z32 ! quillonconvert n-threads=4 !
 *     video/x-raw,format=I420 ! filesink location=out.i420
 * ]|
 */
#include "quillon_convert.h"

#include <gst/video/gstvideofilter.h>
#include <gst/video/video.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>

#include "band_workers.h"
#include "conversion.h"
#include "formats.h"
#include "frame_planes.h"

GST_DEBUG_CATEGORY_STATIC(quillon_convert_debug);
#define GST_CAT_DEFAULT quillon_convert_debug

namespace {

constexpr guint kDefaultThreads = 1;
constexpr guint kMaxThreads = 64;
constexpr gsize kAlignment = 64;

enum { PROP_0, PROP_N_THREADS };

}  // namespace

struct _GstQuillonConvert {
    GstVideoFilter parent;

    guint nThreads;  // the property, under the object lock
    qgst::BandWorkers::StartThread startThread;  // under the object lock
    // The streaming thread's own: made again when nThreads changes.
    qgst::BandWorkers* workers;
    // A count of bands whose threads could not be started, not tried again
    // until the element stops; 0 if none.
    int unstartedBands;
    // The processors for n-threads=0, read when the element starts: GLib
    // takes some 10 us to count them, as long as a small frame's conversion.
    int processors;
    qgst::Format from;
    qgst::Format to;
    // The input's colours, which RGB outputs are converted by.
    QuillonMatrix matrix;
    QuillonRange range;
};

G_DEFINE_TYPE(GstQuillonConvert, gst_quillon_convert, GST_TYPE_VIDEO_FILTER)

namespace {

struct Frames {
    const qgst::FramePlanes* in;
    const qgst::FramePlanes* out;
    qgst::BandSplit split;
    bool failed[kMaxThreads];
    int status[kMaxThreads];  // the library's, where a band failed
};

void convertBand(void* context, int band) {
    Frames* f = static_cast<Frames*>(context);
    f->failed[band] = !qgst::convertBand(*f->in, *f->out, f->split, band, &f->status[band]);
}

void setProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    GstQuillonConvert* self = GST_QUILLON_CONVERT(object);
    switch (id) {
        case PROP_N_THREADS:
            GST_OBJECT_LOCK(self);
            self->nThreads = g_value_get_uint(value);
            GST_OBJECT_UNLOCK(self);
            break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
    }
}

void getProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    GstQuillonConvert* self = GST_QUILLON_CONVERT(object);
    switch (id) {
        case PROP_N_THREADS:
            GST_OBJECT_LOCK(self);
            g_value_set_uint(value, self->nThreads);
            GST_OBJECT_UNLOCK(self);
            break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
    }
}

void finalize(GObject* object) {
    GstQuillonConvert* self = GST_QUILLON_CONVERT(object);
    delete self->workers;
    self->workers = nullptr;
    G_OBJECT_CLASS(gst_quillon_convert_parent_class)->finalize(object);
}

gboolean start(GstBaseTransform* trans) {
    GST_QUILLON_CONVERT(trans)->processors = int(g_get_num_processors());
    return TRUE;
}

gboolean stop(GstBaseTransform* trans) {
    GstQuillonConvert* self = GST_QUILLON_CONVERT(trans);
    delete self->workers;
    self->workers = nullptr;
    self->unstartedBands = 0;
    return TRUE;
}

GstCaps* transformCaps(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps,
                       GstCaps* filter) {
    GstCaps* result = qgst::transformCaps(direction, caps, filter);
    GST_DEBUG_OBJECT(trans, "%" GST_PTR_FORMAT " on the %s pad gives %" GST_PTR_FORMAT, caps,
                     direction == GST_PAD_SINK ? "sink" : "src", result);
    return result;
}

GstCaps* fixateCaps(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps,
                    GstCaps* othercaps) {
    GstCaps* result = qgst::fixateCaps(direction, caps, othercaps);
    GST_DEBUG_OBJECT(trans, "fixated to %" GST_PTR_FORMAT, result);
    return result;
}

gboolean setInfo(GstVideoFilter* filter, GstCaps*, GstVideoInfo* in, GstCaps*, GstVideoInfo* out) {
    GstQuillonConvert* self = GST_QUILLON_CONVERT(filter);
    const qgst::Format from = qgst::formatOf(GST_VIDEO_INFO_FORMAT(in));
    const qgst::Format to = qgst::formatOf(GST_VIDEO_INFO_FORMAT(out));
    if (!qgst::converts(from, to)) {
        GST_ELEMENT_ERROR(self, CORE, NEGOTIATION,
                          ("quillonconvert does not convert %s into %s", qgst::formatName(from),
                           qgst::formatName(to)),
                          ("from %s it writes %s", qgst::formatName(from),
                           qgst::outputsOf(from).c_str()));
        return FALSE;
    }
    if (GST_VIDEO_INFO_WIDTH(in) != GST_VIDEO_INFO_WIDTH(out) ||
        GST_VIDEO_INFO_HEIGHT(in) != GST_VIDEO_INFO_HEIGHT(out)) {
        GST_ELEMENT_ERROR(self, CORE, NEGOTIATION, ("quillonconvert does not scale"),
                          ("%dx%d in, %dx%d out", GST_VIDEO_INFO_WIDTH(in), GST_VIDEO_INFO_HEIGHT(in),
                           GST_VIDEO_INFO_WIDTH(out), GST_VIDEO_INFO_HEIGHT(out)));
        return FALSE;
    }
    // Interleaved frames, and mixed streams' frames flagged so, are read
    // field by field; fields stored apart are not. (Alternate streams' caps
    // carry a feature of their own, which the caps leave out.)
    if (GST_VIDEO_INFO_INTERLACE_MODE(in) == GST_VIDEO_INTERLACE_MODE_FIELDS) {
        GST_ELEMENT_ERROR(self, CORE, NEGOTIATION,
                          ("quillonconvert does not read fields stored apart "
                           "(interlace-mode=fields); it reads interleaved and mixed frames"),
                          (nullptr));
        return FALSE;
    }
    if (qgst::isRgb(to)) {
        const GstVideoColorimetry& given = GST_VIDEO_INFO_COLORIMETRY(in);
        gchar* inText = gst_video_colorimetry_to_string(&given);
        const std::string inName = inText ? inText : "unknown";
        g_free(inText);
        if (!qgst::coloursOf(given, GST_VIDEO_INFO_HEIGHT(in), &self->matrix, &self->range)) {
            GST_ELEMENT_ERROR(self, CORE, NEGOTIATION,
                              ("quillonconvert has no RGB rule for the input's colour matrix; it "
                               "converts BT.601, BT.709 and BT.2020 to RGB"),
                              ("input colorimetry %s", inName.c_str()));
            return FALSE;
        }
        // No transfer or gamut is converted: an output that says otherwise
        // would misname its pixels.
        const GstVideoColorimetry want = qgst::rgbColorimetryFor(given);
        if (!gst_video_colorimetry_is_equal(&want, &GST_VIDEO_INFO_COLORIMETRY(out))) {
            gchar* wantText = gst_video_colorimetry_to_string(&want);
            gchar* outText = gst_video_colorimetry_to_string(&GST_VIDEO_INFO_COLORIMETRY(out));
            GST_ELEMENT_ERROR(self, CORE, NEGOTIATION,
                              ("quillonconvert writes full-range RGB in the input's transfer and "
                               "primaries, %s here",
                               wantText ? wantText : "unknown"),
                              ("input colorimetry %s, output colorimetry %s", inName.c_str(),
                               outText ? outText : "unknown"));
            g_free(wantText);
            g_free(outText);
            return FALSE;
        }
    }
    self->from = from;
    self->to = to;
    return TRUE;
}

gboolean setCaps(GstBaseTransform* trans, GstCaps* incaps, GstCaps* outcaps) {
    if (!GST_BASE_TRANSFORM_CLASS(gst_quillon_convert_parent_class)->set_caps(trans, incaps, outcaps))
        return FALSE;
    // The video filter takes a class without a frame function for an
    // in-place one; this element always writes a new buffer, through its
    // own transform, which reports frames that do not fit their caps.
    gst_base_transform_set_in_place(trans, FALSE);
    return TRUE;
}

gboolean sinkEvent(GstBaseTransform* trans, GstEvent* event) {
    GstQuillonConvert* self = GST_QUILLON_CONVERT(trans);
    switch (GST_EVENT_TYPE(event)) {
        case GST_EVENT_CAPS: {
            GstCaps* caps;
            gst_event_parse_caps(event, &caps);
            gst_caps_ref(caps);
            const gboolean ok = GST_BASE_TRANSFORM_CLASS(gst_quillon_convert_parent_class)
                                    ->sink_event(trans, event);
            // The base class only marks the pad not negotiated; say what
            // could not be served.
            if (!ok) {
                GstCaps* peer = gst_pad_peer_query_caps(GST_BASE_TRANSFORM_SRC_PAD(trans), nullptr);
                const GstStructure* s = gst_caps_get_structure(caps, 0);
                const char* format = s ? gst_structure_get_string(s, "format") : nullptr;
                const qgst::Format from =
                    format ? qgst::formatOf(gst_video_format_from_string(format)) : qgst::Format::None;
                GstVideoColorimetry colorimetry;
                const bool noRgb = s != nullptr && qgst::colorimetryOf(s, &colorimetry) &&
                                   !qgst::hasRgbRule(colorimetry.matrix);
                gchar* peerText = gst_caps_to_string(peer);
                GST_ELEMENT_ERROR(self, CORE, NEGOTIATION,
                                  ("quillonconvert cannot convert %s into a format downstream takes; "
                                   "from %s it writes %s%s",
                                   format ? format : "this input", format ? format : "its inputs",
                                   from != qgst::Format::None ? qgst::outputsOf(from).c_str()
                                                              : "nothing",
                                   noRgb ? " (RGB only from the BT.601, BT.709 and BT.2020 "
                                           "matrices, not this input's)"
                                         : ""),
                                  ("input caps %" GST_PTR_FORMAT ", downstream takes %s", caps,
                                   peerText));
                g_free(peerText);
                gst_caps_unref(peer);
            }
            gst_caps_unref(caps);
            return ok;
        }
        default: break;
    }
    return GST_BASE_TRANSFORM_CLASS(gst_quillon_convert_parent_class)->sink_event(trans, event);
}

// Offers upstream a pool of frames with video meta, cache-line aligned, so a
// decoder that writes into it gives the library aligned tiles and rows. A
// DMABuf producer allocates its own buffers and is offered only the meta.
gboolean proposeAllocation(GstBaseTransform* trans, GstQuery* decideQuery, GstQuery* query) {
    if (decideQuery == nullptr)  // passing through: downstream answers
        return GST_BASE_TRANSFORM_CLASS(gst_quillon_convert_parent_class)
            ->propose_allocation(trans, decideQuery, query);
    GstCaps* caps;
    gboolean needPool;
    gst_query_parse_allocation(query, &caps, &needPool);
    GstVideoInfo info;
    if (caps == nullptr || !gst_video_info_from_caps(&info, caps)) return FALSE;
    gst_query_add_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr);
    const GstCapsFeatures* features = gst_caps_get_features(caps, 0);
    if (features != nullptr && gst_caps_features_contains(features, GST_CAPS_FEATURE_MEMORY_DMABUF))
        return TRUE;
    if (gst_query_get_n_allocation_pools(query) > 0) return TRUE;
    GstAllocationParams params;
    gst_allocation_params_init(&params);
    params.align = kAlignment - 1;
    gst_query_add_allocation_param(query, nullptr, &params);
    if (needPool) {
        GstBufferPool* pool = gst_video_buffer_pool_new();
        GstStructure* config = gst_buffer_pool_get_config(pool);
        gst_buffer_pool_config_set_params(config, caps, guint(info.size), 0, 0);
        gst_buffer_pool_config_set_allocator(config, nullptr, &params);
        gst_buffer_pool_config_add_option(config, GST_BUFFER_POOL_OPTION_VIDEO_META);
        if (!gst_buffer_pool_set_config(pool, config)) {
            gst_object_unref(pool);
            return FALSE;
        }
        gst_query_add_allocation_pool(query, pool, guint(info.size), 0, 0);
        gst_object_unref(pool);
    }
    return TRUE;
}

// Frames this element allocates start on a cache line, whatever downstream
// asked for: the library's vector kernels then meet aligned rows, which
// measured faster at 4K than the heap's 16-byte alignment.
gboolean decideAllocation(GstBaseTransform* trans, GstQuery* query) {
    GstAllocator* allocator = nullptr;
    GstAllocationParams params;
    gst_allocation_params_init(&params);
    if (gst_query_get_n_allocation_params(query) > 0) {
        gst_query_parse_nth_allocation_param(query, 0, &allocator, &params);
        params.align |= kAlignment - 1;
        gst_query_set_nth_allocation_param(query, 0, allocator, &params);
    } else {
        params.align = kAlignment - 1;
        gst_query_add_allocation_param(query, nullptr, &params);
    }
    if (allocator) gst_object_unref(allocator);
    return GST_BASE_TRANSFORM_CLASS(gst_quillon_convert_parent_class)->decide_allocation(trans, query);
}

// A frame that cannot be mapped as its caps say, or whose planes do not
// fit: an error for the application and for the pipeline, never a read past
// the buffer.
GstFlowReturn badBuffer(GstQuillonConvert* self, const char* side, GstBuffer* buffer,
                        const GstVideoInfo& info, const std::string& why) {
    GST_ELEMENT_ERROR(self, STREAM, FORMAT,
                      ("The %s buffer does not hold the %dx%d %s frame its caps describe", side,
                       GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                       gst_video_format_to_string(GST_VIDEO_INFO_FORMAT(&info))),
                      ("%" G_GSIZE_FORMAT " bytes, %" G_GSIZE_FORMAT " by the caps%s%s",
                       gst_buffer_get_size(buffer), GST_VIDEO_INFO_SIZE(&info),
                       why.empty() ? "" : ": ", why.c_str()));
    return GST_FLOW_ERROR;
}

void warnOfThreads(GstQuillonConvert* self, int bands, const char* why) {
    GST_ELEMENT_WARNING(self, RESOURCE, FAILED,
                        ("Could not start the threads for %d bands; converting on the streaming "
                         "thread alone",
                         bands),
                        ("%s", why));
    self->unstartedBands = bands;
}

// The pool for `bands` bands, or null to convert on the streaming thread
// alone. A failure to start its threads is a warning, once, and no C++
// exception reaches GStreamer.
qgst::BandWorkers* workersFor(GstQuillonConvert* self, int bands,
                              qgst::BandWorkers::StartThread start) {
    if (self->workers != nullptr && self->workers->bands() == bands) return self->workers;
    delete self->workers;
    self->workers = nullptr;
    if (bands == 1 || bands == self->unstartedBands) return nullptr;
    try {
        self->workers = new qgst::BandWorkers(bands, start);
    } catch (const std::exception& e) {
        warnOfThreads(self, bands, e.what());
    } catch (...) {
        warnOfThreads(self, bands, "an exception of unknown type");
    }
    return self->workers;
}

GstFlowReturn transform(GstBaseTransform* trans, GstBuffer* inbuf, GstBuffer* outbuf) {
    GstQuillonConvert* self = GST_QUILLON_CONVERT(trans);
    GstVideoFilter* filter = GST_VIDEO_FILTER(trans);
    if (!filter->negotiated) return GST_FLOW_NOT_NEGOTIATED;
    const GstVideoInfo& inInfo = filter->in_info;
    const GstVideoInfo& outInfo = filter->out_info;

    GstVideoFrame in, out;
    if (!gst_video_frame_map(&in, const_cast<GstVideoInfo*>(&inInfo), inbuf, GST_MAP_READ))
        return badBuffer(self, "input", inbuf, inInfo, std::string());
    if (!gst_video_frame_map(&out, const_cast<GstVideoInfo*>(&outInfo), outbuf, GST_MAP_WRITE)) {
        gst_video_frame_unmap(&in);
        return badBuffer(self, "output", outbuf, outInfo, std::string());
    }
    const int width = GST_VIDEO_INFO_WIDTH(&inInfo), height = GST_VIDEO_INFO_HEIGHT(&inInfo);
    qgst::FramePlanes inPlanes, outPlanes;
    inPlanes.matrix = self->matrix;
    inPlanes.range = self->range;
    // Interleaved streams' frames, and mixed streams' frames flagged so.
    inPlanes.interlaced = GST_VIDEO_FRAME_IS_INTERLACED(&in);
    GstFlowReturn ret = GST_FLOW_OK;
    std::string why = qgst::describeFrame(in, self->from, width, height, &inPlanes);
    if (!why.empty()) {
        ret = badBuffer(self, "input", inbuf, inInfo, why);
    } else if (!(why = qgst::describeFrame(out, self->to, width, height, &outPlanes)).empty()) {
        ret = badBuffer(self, "output", outbuf, outInfo, why);
    } else {
        GST_OBJECT_LOCK(self);
        const guint property = self->nThreads;
        const qgst::BandWorkers::StartThread start = self->startThread;
        GST_OBJECT_UNLOCK(self);
        const int threads =
            property != 0 ? int(property)
                          : qgst::automaticThreads(self->to, GST_VIDEO_INFO_SIZE(&outInfo),
                                                   self->processors);
        const int unit = qgst::bandRowsOf(self->from, inPlanes.interlaced);
        qgst::BandSplit split = qgst::splitBands(height, threads, unit);
        qgst::BandWorkers* workers = workersFor(self, std::max(split.bands, 1), start);
        if (workers == nullptr) split = qgst::splitBands(height, 1, unit);
        Frames frames{&inPlanes, &outPlanes, split, {}, {}};
        if (workers != nullptr)
            workers->run(convertBand, &frames);
        else
            convertBand(&frames, 0);
        const int bands = std::max(split.bands, 1);
        const bool* failed = std::find(frames.failed, frames.failed + bands, true);
        if (failed != frames.failed + bands) {
            const int status = frames.status[failed - frames.failed];
            GST_ELEMENT_ERROR(self, STREAM, FAILED, ("libquillon refused the frame"),
                              ("%s to %s at %dx%d: %s", qgst::formatName(self->from),
                               qgst::formatName(self->to), width, height,
                               quillon_status_string(status)));
            ret = GST_FLOW_ERROR;
        } else if (qgst::hasDefaultLayout(out, outInfo)) {
            qgst::zeroPadding(out, outInfo, outPlanes);
        }
    }
    gst_video_frame_unmap(&out);
    gst_video_frame_unmap(&in);
    return ret;
}

}  // namespace

static void gst_quillon_convert_class_init(GstQuillonConvertClass* klass) {
    GST_DEBUG_CATEGORY_INIT(quillon_convert_debug, "quillonconvert", 0,
                            "tiled frame conversion with libquillon");
    GObjectClass* object = G_OBJECT_CLASS(klass);
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    GstBaseTransformClass* trans = GST_BASE_TRANSFORM_CLASS(klass);
    GstVideoFilterClass* filter = GST_VIDEO_FILTER_CLASS(klass);

    object->set_property = setProperty;
    object->get_property = getProperty;
    object->finalize = finalize;
    g_object_class_install_property(
        object, PROP_N_THREADS,
        g_param_spec_uint("n-threads", "Threads",
                          "Threads converting bands of whole tile rows of a frame at once, 0 for "
                          "a count chosen from the frame's size and the processors; the output "
                          "is the same for every value",
                          0, kMaxThreads, kDefaultThreads,
                          GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));

    GstCaps* sink = qgst::sinkTemplateCaps();
    GstCaps* src = qgst::srcTemplateCaps();
    gst_element_class_add_pad_template(element,
                                       gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, sink));
    gst_element_class_add_pad_template(element,
                                       gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, src));
    gst_caps_unref(sink);
    gst_caps_unref(src);
    gst_element_class_set_static_metadata(
        element, "Tiled frame converter", "Filter/Converter/Video",
        "Converts tiled decoder frames (NV12_64Z32, NV12_16L32S, NV12_4L4, NV12_32L32, "
        "NV12_8L128), NV12, NV21, I420 and YV12, in ordinary or DMABuf memory, into NV12, NV21, "
        "I420, YV12 or RGB with libquillon. YCbCr is copied exactly and keeps its colorimetry; "
        "RGB follows the input's matrix, range and fields",
        "quillon");

    trans->passthrough_on_same_caps = TRUE;
    trans->transform_caps = transformCaps;
    trans->fixate_caps = fixateCaps;
    trans->set_caps = setCaps;
    trans->sink_event = sinkEvent;
    trans->propose_allocation = proposeAllocation;
    trans->decide_allocation = decideAllocation;
    trans->start = start;
    trans->stop = stop;
    trans->transform = transform;
    filter->set_info = setInfo;
}

static void gst_quillon_convert_init(GstQuillonConvert* self) {
    self->nThreads = kDefaultThreads;
    self->startThread = qgst::BandWorkers::startThread;
    self->workers = nullptr;
    self->unstartedBands = 0;
    self->processors = 1;
    self->from = qgst::Format::None;
    self->to = qgst::Format::None;
    self->matrix = QUILLON_MATRIX_BT601;
    self->range = QUILLON_RANGE_LIMITED;
}

void qgst::setStartThread(GstQuillonConvert* element, BandWorkers::StartThread start) {
    GST_OBJECT_LOCK(element);
    element->startThread = start;
    GST_OBJECT_UNLOCK(element);
}
