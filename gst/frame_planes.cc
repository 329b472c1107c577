/*
 * Turns a mapped GStreamer frame into bounds-checked plane descriptions, and clears the bytes of
 * an output frame that hold no picture. Mapping comes first, then describeFrame, which measures
 * each plane against the mapping it lies in and reports the first mismatch as text. The conversion
 * reads and writes through the resulting FramePlanes while the frame stays mapped, since they
 * point into its memory. zeroPadding runs last, on the same planes, and only once hasDefaultLayout
 * has confirmed that the gaps between planes belong to the frame.
 */
#include "frame_planes.h"

#include <string.h>

namespace qgst {

namespace {

// Rounds up so that an odd last column or row keeps its chroma sample: 5 gives 3, 1080 gives 540.
size_t halfUp(int v) { return (size_t(v) + 1) / 2; }

// The mapping a plane's bytes were found in: one per plane with a video
// meta, the whole buffer's otherwise.
const GstMapInfo& mappingOf(const GstVideoFrame& frame, int plane) {
    return frame.meta != nullptr ? frame.map[plane] : frame.map[0];
}

// The number is the component's, not the plane's: in YV12, component 1 lies in plane 2.
std::string planeError(int component, const char* what) {
    return std::string("plane of component ") + std::to_string(component) + ": " + what;
}

}  // namespace

std::string describeFrame(const GstVideoFrame& frame, Format format, int width, int height,
                          FramePlanes* out) {
    // Mapping takes format and size from the buffer's video meta where there is one, so they can
    // differ from the negotiated caps.
    if (GST_VIDEO_FRAME_FORMAT(&frame) != gstFormat(format))
        return std::string("the frame is ") + gst_video_format_to_string(GST_VIDEO_FRAME_FORMAT(&frame)) +
               ", its caps say " + formatName(format);
    if (GST_VIDEO_FRAME_WIDTH(&frame) != width || GST_VIDEO_FRAME_HEIGHT(&frame) != height)
        return "the frame's video meta says " + std::to_string(GST_VIDEO_FRAME_WIDTH(&frame)) + "x" +
               std::to_string(GST_VIDEO_FRAME_HEIGHT(&frame)) + ", its caps say " +
               std::to_string(width) + "x" + std::to_string(height);
    // Built in a local and copied out only when every plane has passed, so a failure leaves `out`
    // as the caller set it. The colours and the interlaced flag are carried over first because
    // that copy replaces the whole struct.
    FramePlanes f;
    f.matrix = out->matrix;
    f.range = out->range;
    f.interlaced = out->interlaced;
    f.format = format;
    f.width = width;
    f.height = height;
    // The semi-planar layouts, tiled or not, keep their chroma pairs in
    // plane 1, as this element does.
    f.count = GST_VIDEO_FRAME_N_PLANES(&frame);
    const GstVideoFormatInfo* info = frame.info.finfo;
    const bool tiled = GST_VIDEO_FORMAT_INFO_IS_TILED(info);

    for (int c = 0; c < f.count; ++c) {
        Plane& p = f.plane[c];
        const int plane = GST_VIDEO_FRAME_COMP_PLANE(&frame, c);
        const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane);
        // The plane's start: an NV21 frame's Cb component lies a byte into it.
        p.data = static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane));
        const GstMapInfo& map = mappingOf(frame, plane);
        // A start exactly at the mapping's end passes here with 0 bytes available and is left to
        // the size check below. The subtraction after this relies on the order checked here, as a
        // negative difference would become a huge size_t.
        if (p.data < map.data || p.data > map.data + map.size)
            return planeError(c, "its offset lies outside the buffer's memory");
        p.available = size_t(map.data + map.size - p.data);

        const size_t chromaRows = halfUp(height);
        size_t needed;
        if (tiled) {
            // The stride packs the tiles stored per row and the tile rows, of
            // the format's tiles for this plane; the Z layout pairs columns
            // in 8192-byte blocks, so its rows hold an even count of tiles.
            const size_t tileWidth = GST_VIDEO_FORMAT_INFO_TILE_STRIDE(info, plane);
            const size_t tileHeight = GST_VIDEO_FORMAT_INFO_TILE_HEIGHT(info, plane);
            const bool pairs = info->tile_mode == GST_VIDEO_TILE_MODE_ZFLIPZ_2X2;
            // The tile counts share one integer: columns in the low 16 bits, tile rows in the high
            // 16.
            p.tilesPerRow = int(GST_VIDEO_TILE_X_TILES(guint(stride)));
            p.tileRows = int(GST_VIDEO_TILE_Y_TILES(guint(stride)));
            p.rowBytes = c == 0 ? size_t(width) : 2 * halfUp(width);
            p.rows = c == 0 ? size_t(height) : chromaRows;
            const size_t columnsNeeded = (p.rowBytes + tileWidth - 1) / tileWidth;
            const size_t tileRowsNeeded = (p.rows + tileHeight - 1) / tileHeight;
            // An 1800-wide NV12_64Z32 picture needs 29 columns of 64, but the message asks for 30
            // because of the pairing.
            if ((pairs && p.tilesPerRow % 2 != 0) || size_t(p.tilesPerRow) < columnsNeeded ||
                size_t(p.tileRows) < tileRowsNeeded)
                return planeError(c,
                                  ("its stride says " + std::to_string(p.tilesPerRow) + " x " +
                                   std::to_string(p.tileRows) + " tiles, the picture needs " +
                                   (pairs ? "an even count of " : "") + "at least " +
                                   std::to_string(columnsNeeded + (pairs ? columnsNeeded % 2 : 0)) +
                                   " a row and " + std::to_string(tileRowsNeeded) + " rows")
                                      .c_str());
            // For 1920x1080 NV12_64Z32 luma, 30 tiles of 2048 bytes give a stride of 61440, and 34
            // tile rows need 2088960 bytes. Whole tiles are counted, even those the picture only
            // partly fills.
            p.stride = size_t(p.tilesPerRow) * GST_VIDEO_FORMAT_INFO_TILE_SIZE(info, plane);
            needed = p.stride * size_t(p.tileRows);
        } else {
            if (isRgb(format)) {
                p.rowBytes = size_t(GST_VIDEO_FORMAT_INFO_PSTRIDE(info, 0)) * size_t(width);
                p.rows = size_t(height);
            } else if (c == 0) {
                p.rowBytes = size_t(width);
                p.rows = size_t(height);
            } else {
                // Two planes mean interleaved chroma, so a width of 5 takes 6 bytes a row; with
                // separate Cb and Cr planes it takes 3.
                p.rowBytes = f.count == 2 ? 2 * halfUp(width) : halfUp(width);
                p.rows = chromaRows;
            }
            // The sign is tested first, because a negative stride cast to size_t would look long
            // enough.
            if (stride < 0 || size_t(stride) < p.rowBytes)
                return planeError(c, ("its stride " + std::to_string(stride) + " is shorter than a row of " +
                                      std::to_string(p.rowBytes) + " bytes")
                                         .c_str());
            p.stride = size_t(stride);
            // The last row need not be padded to the full stride: 1080 rows of 1920 bytes at
            // stride 2048 need 1079 * 2048 + 1920 = 2211712 bytes.
            needed = (p.rows - 1) * p.stride + p.rowBytes;
        }
        if (needed > p.available)
            return planeError(c, ("it needs " + std::to_string(needed) + " bytes, the buffer holds " +
                                  std::to_string(p.available) + " from its offset")
                                     .c_str());
    }
    *out = f;
    return std::string();
}

bool hasDefaultLayout(const GstVideoFrame& frame, const GstVideoInfo& info) {
    for (guint p = 0; p < GST_VIDEO_INFO_N_PLANES(&info); ++p) {
        if (GST_VIDEO_FRAME_PLANE_OFFSET(&frame, p) != GST_VIDEO_INFO_PLANE_OFFSET(&info, p) ||
            GST_VIDEO_FRAME_PLANE_STRIDE(&frame, p) != GST_VIDEO_INFO_PLANE_STRIDE(&info, p))
            return false;
    }
    // zeroPadding takes the default size as the end of the last plane, so a shorter buffer does
    // not qualify.
    return gst_buffer_get_size(frame.buffer) >= GST_VIDEO_INFO_SIZE(&info);
}

void zeroPadding(const GstVideoFrame& frame, const GstVideoInfo& info, const FramePlanes& planes) {
    const guint n = GST_VIDEO_INFO_N_PLANES(&info);
    for (int c = 0; c < planes.count; ++c) {
        const Plane& p = planes.plane[c];
        const guint plane = guint(GST_VIDEO_FRAME_COMP_PLANE(&frame, c));
        // The plane ends where the next one in memory starts, or at the
        // frame's end.
        size_t end = GST_VIDEO_INFO_SIZE(&info);
        // Looks for the nearest higher offset instead of the next index, since component order
        // need not be memory order.
        for (guint q = 0; q < n; ++q) {
            const size_t o = GST_VIDEO_INFO_PLANE_OFFSET(&info, q);
            if (o > GST_VIDEO_INFO_PLANE_OFFSET(&info, plane) && o < end) end = o;
        }
        const size_t planeBytes = end - GST_VIDEO_INFO_PLANE_OFFSET(&info, plane);
        // Counts full strides, the last row's tail included. A 6x5 I420 luma plane with stride 8
        // uses 40 of its 48 bytes: the loop clears 2 bytes in each row and the final memset the 8
        // left over.
        const size_t used = p.rows * p.stride;
        // Only padding that lies in the plane's own mapped bytes.
        if (planeBytes > p.available || used > planeBytes) continue;
        if (p.stride > p.rowBytes)
            for (size_t y = 0; y < p.rows; ++y)
                memset(p.data + y * p.stride + p.rowBytes, 0, p.stride - p.rowBytes);
        memset(p.data + used, 0, planeBytes - used);
    }
}

}  // namespace qgst
