// The formats quillonconvert takes and gives, which pairs it converts, and
// the caps arithmetic that follows from them.
#ifndef QUILLON_GST_FORMATS_H
#define QUILLON_GST_FORMATS_H

#include <gst/allocators/gstdmabuf.h>  // GST_CAPS_FEATURE_MEMORY_DMABUF only
#include <gst/gst.h>
#include <gst/video/video.h>

#include <string>

namespace qgst {

// Every format the element handles, in its caps order and named as
// GStreamer names them: the tiled layouts only come in, the RGB formats (the
// library's byte orders, RGBx to BGR16) only go out.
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
    RGBx,
    BGRx,
    xRGB,
    xBGR,
    RGBA,
    BGRA,
    ARGB,
    ABGR,
    RGB,
    BGR,
    RGB16,
    BGR16,
    None
};

Format formatOf(GstVideoFormat format);
GstVideoFormat gstFormat(Format format);
const char* formatName(Format format);  // GStreamer's name

bool isInput(Format format);
bool isOutput(Format format);
bool isRgb(Format format);
// Whether the element converts `from` into `to` (a format to itself passes
// through unchanged).
bool converts(Format from, Format to);

// "NV12, NV21, ..., RGB16 or BGR16": the outputs served from `from`, for
// messages.
std::string outputsOf(Format from);

// Whether the library has an RGB rule for a stream of this matrix: BT.601,
// BT.709 and BT.2020, and an unknown one, which takes GStreamer's default.
// FCC and SMPTE 240M have none; such a stream converts to YCbCr only.
bool hasRgbRule(GstVideoColorMatrix matrix);

// The colorimetry GStreamer reads from one structure of YCbCr caps, an
// absent or unusable one replaced by its default for the picture's height;
// false if that depends on fields the structure leaves open.
bool colorimetryOf(const GstStructure* s, GstVideoColorimetry* out);

// The colorimetry of an RGB output converted from a stream of `in`: full
// range and the RGB matrix, with the input's transfer and primaries, which
// no conversion here changes.
GstVideoColorimetry rgbColorimetryFor(const GstVideoColorimetry& in);

// Pad templates' caps: frames in ordinary memory, and in DMABuf memory for
// every input and for the YCbCr outputs a DMABuf input passes through as.
GstCaps* sinkTemplateCaps();
GstCaps* srcTemplateCaps();

// The caps on the other pad that go with `caps` on the pad of `direction`:
// the same picture in every format the pairs allow. YCbCr keeps its
// colorimetry; RGB takes rgbColorimetryFor the input's where the caps fix
// it, and leaves the YCbCr side's open. Formats on the same side come first,
// so that a peer that takes both keeps the frames as they are. DMABuf frames
// are read in place and converted into ordinary memory; only unchanged ones
// stay DMABuf.
GstCaps* transformCaps(GstPadDirection direction, GstCaps* caps, GstCaps* filter);

// One fixed choice from `othercaps` for fixed `caps` on the pad of
// `direction`: the same format in the same memory where that is allowed,
// else the same format, else the first the peer listed. (An RGB output's
// colorimetry follows from the fixed input's in transformCaps.) Takes
// ownership of `othercaps`.
GstCaps* fixateCaps(GstPadDirection direction, GstCaps* caps, GstCaps* othercaps);

}  // namespace qgst

#endif  // QUILLON_GST_FORMATS_H
