// GStreamer's GstVideoConverter on the tiled routes, the only other reader of
// this tile layout (its NV12_64Z32), measured beside the library.
#ifndef QUILLON_BENCH_GST_PEER_H
#define QUILLON_BENCH_GST_PEER_H

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "cache_evict.h"
#include "frames.h"

namespace qbench {

// One conversion of a tiled frame, on a copy of its source laid out the way
// GStreamer lays out NV12_64Z32 (chroma tiles at the offset GStreamer gives
// them, which need not be the library's aligned offset) and into a destination
// of GStreamer's own layout.
class GstConversion {
public:
    // Null where GStreamer has no format for the route's destination.
    static std::unique_ptr<GstConversion> make(const Frame& tiled, int to);
    ~GstConversion();

    void run();
    // The buffers a run reads and writes.
    std::vector<Span> buffers() const;
    // Row y of one plane of the destination, as GStreamer numbers its planes.
    const uint8_t* row(int plane, int y) const;

private:
    struct State;
    explicit GstConversion(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Whether a tiled source is placed as gst_video_info_set_format places a
// frame of the layout GStreamer names `layout` at the source's size:
// kAsGstreamer, or what differs. Empty for a layout GStreamer does not name.
constexpr const char* kAsGstreamer = "as GStreamer's";
std::string comparePlacement(const char* layout, const quillon::SourceFrame& src,
                             size_t chromaOffset);

}  // namespace qbench

#endif  // QUILLON_BENCH_GST_PEER_H
