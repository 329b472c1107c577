#include <gst/gst.h>

#include "quillon_convert.h"

static gboolean plugin_init(GstPlugin* plugin) {
    // Marginal rank: never plugged in automatically in place of videoconvert,
    // which takes many more formats; used where a pipeline names it.
    return gst_element_register(plugin, "quillonconvert", GST_RANK_MARGINAL,
                                GST_TYPE_QUILLON_CONVERT);
}

#define PACKAGE "quillon"

// The project states no licence; "unknown" is the value GStreamer accepts
// for that.
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, quillon,
                  "Conversion of 64x32 tiled decoder frames with libquillon", plugin_init,
                  QUILLON_VERSION, "unknown", "quillon", "quillon")
