#include <gst/gst.h>

#include "quillon_convert.h"

static gboolean plugin_init(GstPlugin* plugin) {
    // Marginal rank: never plugged in automatically in place of videoconvert,
    // which takes many more formats; used where a pipeline names it.
    return gst_element_register(plugin, "quillonconvert", GST_RANK_MARGINAL,
                                GST_TYPE_QUILLON_CONVERT);
}

#define PACKAGE "quillon"

// BSD-3-Clause, which GStreamer's list of licences calls "BSD". The project
// has no home page to give as the origin; GStreamer's own plugins say so
// in these words.
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, quillon,
                  "Conversion of 64x32 tiled decoder frames with libquillon", plugin_init,
                  QUILLON_VERSION, "BSD", "quillon", "Unknown package origin")
