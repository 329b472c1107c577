// The formats quillonconvert takes and gives, which pairs it converts, and
// the caps arithmetic that follows from them.
#ifndef QUILLON_GST_FORMATS_H
#define QUILLON_GST_FORMATS_H

#include <gst/gst.h>
#include <gst/video/video.h>

#include <string>

namespace qgst {

// Every format the element handles, in its caps order: the tiled layouts,
// named as GStreamer names them, only come in, RGB16 only goes out.
enum class Format {
    NV12_64Z32,
    NV12_16L32S,
    NV12_4L4,
    NV12_32L32,
    NV12_8L128,
    NV12,
    NV21,
    I420,
    YV12,
    RGB16,
    None
};

Format formatOf(GstVideoFormat format);
GstVideoFormat gstFormat(Format format);
const char* formatName(Format format);  // GStreamer's name

bool isInput(Format format);
bool isOutput(Format format);
// Whether the element converts `from` into `to` (a format to itself passes
// through unchanged).
bool converts(Format from, Format to);

// "NV12, NV21, I420, YV12 or RGB16": the outputs served from `from`, for messages.
std::string outputsOf(Format from);

// Pad templates' caps.
GstCaps* sinkTemplateCaps();
GstCaps* srcTemplateCaps();

// The caps on the other pad that go with `caps` on the pad of `direction`:
// the same picture in every format the pairs allow. YCbCr keeps its
// colorimetry; RGB16 is sRGB whatever came in, so an RGB16 side leaves the
// YCbCr side's colorimetry open. Formats on the same side come first, so that
// a peer that takes both keeps the frames as they are.
GstCaps* transformCaps(GstPadDirection direction, GstCaps* caps, GstCaps* filter);

// One fixed choice from `othercaps` for fixed `caps` on the pad of
// `direction`: the same format where that is allowed, else the first the
// peer listed. Takes ownership of `othercaps`.
GstCaps* fixateCaps(GstPadDirection direction, GstCaps* caps, GstCaps* othercaps);

}  // namespace qgst

#endif  // QUILLON_GST_FORMATS_H
