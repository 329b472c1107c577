/*
 * Works out which caps can stand on one pad given those on the other. transformCaps() takes each
 * usable structure, reads its formats with formatsIn(), collects the formats that converts() pairs
 * with them and writes those into copies with setFormats(); rgbStructureFor() also settles the
 * colorimetry of an RGB output. fixateCaps() narrows such caps to one choice. The tables kInputs
 * and kOutputs hold the same sets as isInput() and isOutput(), so a new format has to go into both
 * forms, and its place in a table sets its preference in the caps.
 */
#include "formats.h"

#include <string.h>

#include <vector>

namespace qgst {

namespace {

constexpr Format kInputs[] = {Format::NV12_64Z32, Format::NV12_16L32S, Format::NV12_4L4,
                              Format::NV12_32L32, Format::NV12_8L128, Format::NV12,
                              Format::NV21,       Format::I420,        Format::YV12};
constexpr Format kOutputs[] = {Format::NV12, Format::NV21, Format::I420, Format::YV12,
                               Format::RGBx, Format::BGRx, Format::xRGB, Format::xBGR,
                               Format::RGBA, Format::BGRA, Format::ARGB, Format::ABGR,
                               Format::RGB,  Format::BGR,  Format::RGB16, Format::BGR16};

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
        // Unknown names and formats of the wrong side are dropped: NV12_4L4 in source pad caps is
        // no output. If nothing is left, transformCaps() makes nothing of the structure.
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
    // A lone format is written as a plain string, because a list, even of one entry, would keep
    // the caps from being fixed. `formats` must not be empty.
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
        // The append moves the value's contents into the list, and the take below moves the list
        // into the structure, so neither is unset here.
        gst_value_list_append_and_take_value(&list, &e);
    }
    gst_structure_take_value(s, "format", &list);
}

void addUnique(std::vector<Format>& to, Format f) {
    for (Format g : to)
        if (g == f) return;
    to.push_back(f);
}

// Exactly one feature is required: DMABuf combined with another fails both this test and
// isSystemMemory(), and transformCaps() skips such a structure.
bool isDmabuf(const GstCapsFeatures* features) {
    return features != nullptr && gst_caps_features_get_size(features) == 1 &&
           gst_caps_features_contains(features, GST_CAPS_FEATURE_MEMORY_DMABUF);
}

// Frames in ordinary memory: no features, or that one alone.
bool isSystemMemory(const GstCapsFeatures* features) {
    return features == nullptr ||
           gst_caps_features_is_equal(features, GST_CAPS_FEATURES_MEMORY_SYSTEM_MEMORY);
}

// Takes ownership of `s`, so callers pass a fresh structure or a copy.
void appendDmabuf(GstCaps* caps, GstStructure* s) {
    gst_caps_append_structure_full(caps, s,
                                   gst_caps_features_new(GST_CAPS_FEATURE_MEMORY_DMABUF, nullptr));
}

GstStructure* templateStructure(const std::vector<Format>& formats) {
    GstStructure* s = gst_structure_new_empty("video/x-raw");
    setFormats(s, formats);
    gst_structure_set(s, "width", GST_TYPE_INT_RANGE, 1, G_MAXINT, "height", GST_TYPE_INT_RANGE, 1,
                      G_MAXINT, "framerate", GST_TYPE_FRACTION_RANGE, 0, 1, G_MAXINT, 1, nullptr);
    return s;
}

// An RGB output's structure for the input structure `s`, or null where the
// input's matrix has no RGB rule. Its colorimetry is left open where `s`
// does not fix the input's.
GstStructure* rgbStructureFor(const GstStructure* s) {
    GstVideoColorimetry in;
    // `in` may be read only when this is true; a false return can leave it unset or holding the
    // answer for one trial height.
    const bool known = colorimetryOf(s, &in);
    if (known && !hasRgbRule(in.matrix)) return nullptr;
    GstStructure* t = gst_structure_copy(s);
    std::vector<Format> rgb;
    for (Format f : kOutputs)
        if (isRgb(f)) rgb.push_back(f);
    setFormats(t, rgb);
    gst_structure_remove_field(t, "chroma-site");
    if (known) {
        const GstVideoColorimetry out = rgbColorimetryFor(in);
        gchar* text = gst_video_colorimetry_to_string(&out);
        gst_structure_set(t, "colorimetry", G_TYPE_STRING, text, nullptr);
        g_free(text);
    } else {
        // What was copied from `s` describes YCbCr and would be wrong on the RGB side.
        gst_structure_remove_field(t, "colorimetry");
    }
    return t;
}

}  // namespace

// Searches gstFormat() for the match, so the mapping is written down once. The loop stops before
// None, so GST_VIDEO_FORMAT_UNKNOWN matches nothing and comes out as None.
Format formatOf(GstVideoFormat format) {
    for (int f = 0; f < int(Format::None); ++f)
        if (gstFormat(Format(f)) == format) return Format(f);
    return Format::None;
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
        case Format::RGBx: return GST_VIDEO_FORMAT_RGBx;
        case Format::BGRx: return GST_VIDEO_FORMAT_BGRx;
        case Format::xRGB: return GST_VIDEO_FORMAT_xRGB;
        case Format::xBGR: return GST_VIDEO_FORMAT_xBGR;
        case Format::RGBA: return GST_VIDEO_FORMAT_RGBA;
        case Format::BGRA: return GST_VIDEO_FORMAT_BGRA;
        case Format::ARGB: return GST_VIDEO_FORMAT_ARGB;
        case Format::ABGR: return GST_VIDEO_FORMAT_ABGR;
        case Format::RGB: return GST_VIDEO_FORMAT_RGB;
        case Format::BGR: return GST_VIDEO_FORMAT_BGR;
        case Format::RGB16: return GST_VIDEO_FORMAT_RGB16;
        case Format::BGR16: return GST_VIDEO_FORMAT_BGR16;
        case Format::None: break;
    }
    return GST_VIDEO_FORMAT_UNKNOWN;
}

const char* formatName(Format format) {
    return gst_video_format_to_string(gstFormat(format));
}

bool isInput(Format f) { return isTiled(f) || isYcbcr(f); }
bool isOutput(Format f) { return isRgb(f) || isYcbcr(f); }
// Relies on the enum's order: an RGB format has to be declared between RGBx and BGR16, and
// anything else outside them.
bool isRgb(Format f) { return f >= Format::RGBx && f <= Format::BGR16; }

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

bool hasRgbRule(GstVideoColorMatrix matrix) {
    return matrix == GST_VIDEO_COLOR_MATRIX_BT601 || matrix == GST_VIDEO_COLOR_MATRIX_BT709 ||
           matrix == GST_VIDEO_COLOR_MATRIX_BT2020 || matrix == GST_VIDEO_COLOR_MATRIX_UNKNOWN;
}

bool colorimetryOf(const GstStructure* s, GstVideoColorimetry* out) {
    const GValue* given = gst_structure_get_value(s, "colorimetry");
    if (given != nullptr && !G_VALUE_HOLDS_STRING(given)) return false;
    // Parsed by GStreamer itself, for each height whose default differs
    // where the structure's height is open (SD, HD, and UHD for the
    // versions that default it apart): the answer only if they agree.
    int height = 0;
    const bool fixedHeight = gst_structure_get_int(s, "height", &height);
    const int open[] = {576, 577, 2160};
    bool first = true;
    for (int h : open) {
        // The parser needs a format and a size, so the trial caps use NV12 and a width of 16
        // whatever `s` says; only the height and colorimetry come from it.
        GstCaps* one = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "NV12", "width",
                                           G_TYPE_INT, 16, "height", G_TYPE_INT,
                                           fixedHeight ? height : h, nullptr);
        if (given != nullptr) gst_caps_set_value(one, "colorimetry", given);
        GstVideoInfo info;
        const bool parsed = gst_video_info_from_caps(&info, one) != FALSE;
        gst_caps_unref(one);
        if (!parsed) return false;
        // With no colorimetry given and an open height, 576 rows default to BT.601 and 577 to
        // BT.709, so the answer is false. A given bt709 reads the same at each height and is
        // returned.
        if (!first && !gst_video_colorimetry_is_equal(out, &info.colorimetry)) return false;
        *out = info.colorimetry;
        first = false;
        if (fixedHeight) break;
    }
    return true;
}

// Limited-range BT.709, 2:3:5:1 in GStreamer's notation, becomes 1:1:5:1: range and matrix change,
// transfer and primaries stay.
GstVideoColorimetry rgbColorimetryFor(const GstVideoColorimetry& in) {
    GstVideoColorimetry out = in;
    out.range = GST_VIDEO_COLOR_RANGE_0_255;
    out.matrix = GST_VIDEO_COLOR_MATRIX_RGB;
    return out;
}

GstCaps* sinkTemplateCaps() {
    const std::vector<Format> inputs(std::begin(kInputs), std::end(kInputs));
    GstCaps* caps = gst_caps_new_empty();
    gst_caps_append_structure(caps, templateStructure(inputs));
    appendDmabuf(caps, templateStructure(inputs));
    return caps;
}

GstCaps* srcTemplateCaps() {
    std::vector<Format> passed;
    for (Format f : kOutputs)
        if (isInput(f)) passed.push_back(f);
    GstCaps* caps = gst_caps_new_empty();
    gst_caps_append_structure(
        caps, templateStructure(std::vector<Format>(std::begin(kOutputs), std::end(kOutputs))));
    appendDmabuf(caps, templateStructure(passed));
    return caps;
}

// One structure of `caps` can give several. An ordinary NV12_4L4 one on the sink side, with a
// BT.709 matrix, gives one with the four linear YCbCr formats and one with the twelve RGB formats;
// for I420 the first list starts with I420. Structures without a usable format or memory add
// nothing. `caps` and `filter` are only read, and the caller owns the result.
GstCaps* transformCaps(GstPadDirection direction, GstCaps* caps, GstCaps* filter) {
    const bool fromSink = direction == GST_PAD_SINK;
    GstCaps* result = gst_caps_new_empty();
    // DMABuf inputs for ordinary outputs, after every ordinary input.
    GstCaps* dmabufInputs = gst_caps_new_empty();
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* s = gst_caps_get_structure(caps, i);
        const GstCapsFeatures* features = gst_caps_get_features(caps, i);
        const bool dmabuf = isDmabuf(features);
        // Only frames that can be mapped for the CPU can be read and written.
        if (!dmabuf && !isSystemMemory(features)) continue;
        const std::vector<Format> given = formatsIn(s, fromSink);
        // Same-side formats first: they pass through.
        std::vector<Format> same;
        for (Format f : given)
            if (isYcbcr(f)) addUnique(same, f);
        // Appended ahead of this structure's ordinary versions, so that passing the buffer through
        // is preferred to copying it. Tiled formats are not in `same` and get no DMABuf output.
        if (dmabuf && !same.empty()) {
            GstStructure* t = gst_structure_copy(s);
            setFormats(t, same);
            appendDmabuf(result, t);
        }
        // A DMABuf output is only ever the input passed through.
        if (dmabuf && !fromSink) continue;
        // Starting from `same` puts the formats already in use first; addUnique() then skips them
        // when the tables bring them up again.
        std::vector<Format> ycbcr = same;  // the other side's YCbCr formats
        bool rgb = false;                  // RGB on the sink side's other end
        std::vector<Format> fromRgb;       // inputs that go to RGB
        for (Format f : given) {
            // From the sink this looks for outputs of f, from the source for inputs that give f.
            // RGB is kept apart because it cannot share a structure with YCbCr colorimetry.
            if (fromSink) {
                for (Format to : kOutputs)
                    if (converts(f, to)) {
                        if (isRgb(to)) rgb = true;
                        else addUnique(ycbcr, to);
                    }
            } else if (isRgb(f)) {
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
            // An ordinary output can also be made from a DMABuf input. `t` belongs to `result` by
            // now but lives on inside it, so it can still be copied.
            if (!fromSink) appendDmabuf(dmabufInputs, gst_structure_copy(t));
        }
        if (fromSink && rgb) {
            if (GstStructure* t = rgbStructureFor(s)) gst_caps_append_structure(result, t);
        }
        if (!fromSink && !fromRgb.empty()) {
            GstStructure* t = gst_structure_copy(s);
            setFormats(t, fromRgb);
            // The RGB side's colorimetry carries the RGB matrix, which a YCbCr input cannot have,
            // so the input's is left open. Size and framerate stay from the copy.
            gst_structure_remove_fields(t, "colorimetry", "chroma-site", nullptr);
            gst_caps_append_structure(result, t);
            appendDmabuf(dmabufInputs, gst_structure_copy(t));
        }
    }
    result = gst_caps_merge(result, dmabufInputs);
    if (filter != nullptr) {
        // Passing `filter` first makes its order win over the order built above.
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
    GstCaps* chosen = nullptr;
    // The same format in the same memory passes through; the same format in
    // ordinary memory is a copy of it.
    for (int pass = 0; pass < 2 && same != nullptr && chosen == nullptr; ++pass) {
        for (guint i = 0; i < gst_caps_get_size(othercaps) && chosen == nullptr; ++i) {
            GstCaps* one = gst_caps_copy_nth(othercaps, i);
            // Pass 0 gives `want` the input's memory features; pass 1 leaves it without any, which
            // means ordinary memory. For DMABuf NV12, a DMABuf NV12 entry therefore wins even
            // where ordinary NV12 is listed earlier.
            GstCaps* want = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, same, nullptr);
            if (pass == 0)
                gst_caps_set_features(want, 0,
                                      gst_caps_features_copy(gst_caps_get_features(caps, 0)));
            GstCaps* both = gst_caps_intersect(one, want);
            gst_caps_unref(one);
            gst_caps_unref(want);
            if (!gst_caps_is_empty(both)) chosen = both;
            else gst_caps_unref(both);
        }
    }
    // `othercaps` is owned here, so it is either released or passed on as the choice. The second
    // case covers a tiled input, whose format is not among the outputs.
    if (chosen != nullptr) gst_caps_unref(othercaps);
    else chosen = othercaps;
    // gst_caps_fixate() keeps the first structure and settles its remaining lists and ranges, so
    // the order of `othercaps` decides where no format matched.
    return gst_caps_fixate(chosen);
}

}  // namespace qgst
