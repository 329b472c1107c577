// quillonconvert: converts tiled decoder frames and linear 4:2:0 frames into
// linear YCbCr and RGB.
#ifndef QUILLON_GST_QUILLON_CONVERT_H
#define QUILLON_GST_QUILLON_CONVERT_H

#include <gst/gst.h>
#include <gst/video/gstvideofilter.h>

G_BEGIN_DECLS

#define GST_TYPE_QUILLON_CONVERT (gst_quillon_convert_get_type())
G_DECLARE_FINAL_TYPE(GstQuillonConvert, gst_quillon_convert, GST, QUILLON_CONVERT, GstVideoFilter)

G_END_DECLS

#include "band_workers.h"

namespace qgst {

// How the element starts its band threads; tests give it one that fails.
void setStartThread(GstQuillonConvert* element, BandWorkers::StartThread start);

}  // namespace qgst

#endif  // QUILLON_GST_QUILLON_CONVERT_H
