#include "formats.h"

#include <string.h>

#include <vector>

namespace qgst {

namespace {

constexpr Format kInputs[] = {Format::NV12_64Z32, Format::NV12_16L32S, Format::NV12_4L4,
                              Format::NV12_32L32, Format::NV12_8L128, Format::NV12,
                              Format::NV21,       Format::I420,        Format::YV12};
constexpr Format kOutputs[] = {Format::NV12, Format::NV21, Format::I420, Format::YV12,
                               Format::RGB16};

// The linear YCbCr layouts, which go both ways.
bool isYcbcr(Format f) {
    return f == Format::NV12 || f == Format::NV21 || f == Format::I420 || f == Format::YV12;
}

bool isTiled(Format f) {
    return f == Format::NV12_64Z32 || f == Format::NV12_16L32S || f == Format::NV12_4L4 ||
           f == Format::NV12_32L32 || f == Format::NV12_8L128;
}

// The formats named by a structure's "format" field; a structure without
// one stands for every format of its side.
std::vector<Format> formatsIn(const GstStructure* s, bool inputSide) {
    std::vector<Format> out;
    auto add = [&](const char* name) {
        const Format f = formatOf(gst_video_format_from_string(name));
        if (f != Format::None && (inputSide ? isInput(f) : isOutput(f))) out.push_back(f);
    };
    const GValue* v = gst_structure_get_value(s, "format");
    if (v == nullptr) {
        if (inputSide) out.assign(std::begin(kInputs), std::end(kInputs));
        else out.assign(std::begin(kOutputs), std::end(kOutputs));
    } else if (G_VALUE_HOLDS_STRING(v)) {
        add(g_value_get_string(v));
    } else if (GST_VALUE_HOLDS_LIST(v)) {
        for (guint i = 0; i < gst_value_list_get_size(v); ++i) {
            const GValue* e = gst_value_list_get_value(v, i);
            if (G_VALUE_HOLDS_STRING(e)) add(g_value_get_string(e));
        }
    }
    return out;
}

void setFormats(GstStructure* s, const std::vector<Format>& formats) {
    if (formats.size() == 1) {
        gst_structure_set(s, "format", G_TYPE_STRING, formatName(formats[0]), nullptr);
        return;
    }
    GValue list = G_VALUE_INIT;
    gst_value_list_init(&list, guint(formats.size()));
    for (Format f : formats) {
        GValue e = G_VALUE_INIT;
        g_value_init(&e, G_TYPE_STRING);
        g_value_set_string(&e, formatName(f));
        gst_value_list_append_and_take_value(&list, &e);
    }
    gst_structure_take_value(s, "format", &list);
}

void addUnique(std::vector<Format>& to, Format f) {
    for (Format g : to)
        if (g == f) return;
    to.push_back(f);
}

GstCaps* templateCaps(const Format* formats, size_t n) {
    GstCaps* caps = gst_caps_new_empty_simple("video/x-raw");
    GstStructure* s = gst_caps_get_structure(caps, 0);
    setFormats(s, std::vector<Format>(formats, formats + n));
    gst_structure_set(s, "width", GST_TYPE_INT_RANGE, 1, G_MAXINT, "height", GST_TYPE_INT_RANGE, 1,
                      G_MAXINT, "framerate", GST_TYPE_FRACTION_RANGE, 0, 1, G_MAXINT, 1, nullptr);
    return caps;
}

}  // namespace

Format formatOf(GstVideoFormat format) {
    switch (format) {
        case GST_VIDEO_FORMAT_NV12_64Z32: return Format::NV12_64Z32;
        case GST_VIDEO_FORMAT_NV12_16L32S: return Format::NV12_16L32S;
        case GST_VIDEO_FORMAT_NV12_4L4: return Format::NV12_4L4;
        case GST_VIDEO_FORMAT_NV12_32L32: return Format::NV12_32L32;
        case GST_VIDEO_FORMAT_NV12_8L128: return Format::NV12_8L128;
        case GST_VIDEO_FORMAT_NV12: return Format::NV12;
        case GST_VIDEO_FORMAT_NV21: return Format::NV21;
        case GST_VIDEO_FORMAT_I420: return Format::I420;
        case GST_VIDEO_FORMAT_YV12: return Format::YV12;
        case GST_VIDEO_FORMAT_RGB16: return Format::RGB16;
        default: return Format::None;
    }
}

GstVideoFormat gstFormat(Format format) {
    switch (format) {
        case Format::NV12_64Z32: return GST_VIDEO_FORMAT_NV12_64Z32;
        case Format::NV12_16L32S: return GST_VIDEO_FORMAT_NV12_16L32S;
        case Format::NV12_4L4: return GST_VIDEO_FORMAT_NV12_4L4;
        case Format::NV12_32L32: return GST_VIDEO_FORMAT_NV12_32L32;
        case Format::NV12_8L128: return GST_VIDEO_FORMAT_NV12_8L128;
        case Format::NV12: return GST_VIDEO_FORMAT_NV12;
        case Format::NV21: return GST_VIDEO_FORMAT_NV21;
        case Format::I420: return GST_VIDEO_FORMAT_I420;
        case Format::YV12: return GST_VIDEO_FORMAT_YV12;
        case Format::RGB16: return GST_VIDEO_FORMAT_RGB16;
        case Format::None: break;
    }
    return GST_VIDEO_FORMAT_UNKNOWN;
}

const char* formatName(Format format) {
    return gst_video_format_to_string(gstFormat(format));
}

bool isInput(Format f) { return isTiled(f) || isYcbcr(f); }
bool isOutput(Format f) { return f == Format::RGB16 || isYcbcr(f); }

// The library's frame core serves every input with every output.
bool converts(Format from, Format to) { return isInput(from) && isOutput(to); }

std::string outputsOf(Format from) {
    std::vector<Format> outs;
    for (Format to : kOutputs)
        if (converts(from, to)) outs.push_back(to);
    std::string text;
    for (size_t i = 0; i < outs.size(); ++i) {
        if (i > 0) text += i + 1 == outs.size() ? " or " : ", ";
        text += formatName(outs[i]);
    }
    return text.empty() ? "nothing" : text;
}

GstCaps* sinkTemplateCaps() { return templateCaps(kInputs, G_N_ELEMENTS(kInputs)); }
GstCaps* srcTemplateCaps() { return templateCaps(kOutputs, G_N_ELEMENTS(kOutputs)); }

GstCaps* transformCaps(GstPadDirection direction, GstCaps* caps, GstCaps* filter) {
    const bool fromSink = direction == GST_PAD_SINK;
    GstCaps* result = gst_caps_new_empty();
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* s = gst_caps_get_structure(caps, i);
        GstCapsFeatures* features = gst_caps_get_features(caps, i);
        // Only frames in ordinary memory can be read and written here.
        if (features != nullptr && !gst_caps_features_is_equal(features,
                                                               GST_CAPS_FEATURES_MEMORY_SYSTEM_MEMORY))
            continue;
        const std::vector<Format> given = formatsIn(s, fromSink);
        std::vector<Format> ycbcr;   // the other side's YCbCr formats
        bool rgb = false;            // RGB16 on the sink side's other end
        std::vector<Format> fromRgb; // inputs that go to RGB16
        // Same-side formats first: they pass through.
        for (Format f : given)
            if (isYcbcr(f)) addUnique(ycbcr, f);
        for (Format f : given) {
            if (fromSink) {
                for (Format to : kOutputs)
                    if (converts(f, to)) {
                        if (to == Format::RGB16) rgb = true;
                        else addUnique(ycbcr, to);
                    }
            } else if (f == Format::RGB16) {
                for (Format from : kInputs)
                    if (converts(from, f)) addUnique(fromRgb, from);
            } else {
                for (Format from : kInputs)
                    if (converts(from, f)) addUnique(ycbcr, from);
            }
        }
        if (!ycbcr.empty()) {
            GstStructure* t = gst_structure_copy(s);
            setFormats(t, ycbcr);
            gst_caps_append_structure(result, t);
        }
        if (fromSink && rgb) {
            GstStructure* t = gst_structure_copy(s);
            setFormats(t, {Format::RGB16});
            gst_structure_remove_field(t, "chroma-site");
            gst_structure_set(t, "colorimetry", G_TYPE_STRING, "sRGB", nullptr);
            gst_caps_append_structure(result, t);
        }
        if (!fromSink && !fromRgb.empty()) {
            GstStructure* t = gst_structure_copy(s);
            setFormats(t, fromRgb);
            gst_structure_remove_fields(t, "colorimetry", "chroma-site", nullptr);
            gst_caps_append_structure(result, t);
        }
    }
    if (filter != nullptr) {
        GstCaps* both = gst_caps_intersect_full(filter, result, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(result);
        result = both;
    }
    return result;
}

GstCaps* fixateCaps(GstPadDirection direction, GstCaps* caps, GstCaps* othercaps) {
    (void)direction;
    const GstStructure* in = gst_caps_get_structure(caps, 0);
    const char* same = gst_structure_get_string(in, "format");
    if (same != nullptr) {
        for (guint i = 0; i < gst_caps_get_size(othercaps); ++i) {
            GstCaps* one = gst_caps_copy_nth(othercaps, i);
            GstCaps* want = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, same, nullptr);
            GstCaps* both = gst_caps_intersect(one, want);
            gst_caps_unref(one);
            gst_caps_unref(want);
            if (!gst_caps_is_empty(both)) {
                gst_caps_unref(othercaps);
                return gst_caps_fixate(both);
            }
            gst_caps_unref(both);
        }
    }
    return gst_caps_fixate(othercaps);
}

}  // namespace qgst
