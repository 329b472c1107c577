// Where each layout keeps its planes in a file, and where the library's routes
// expect them in memory. The tool reads and writes files in the first form and
// moves planes between the two only when they differ (a padded buffer, a
// plane alignment the route does not read, a route's own chroma stride).
#ifndef QUILLON_TOOLS_LAYOUTS_H
#define QUILLON_TOOLS_LAYOUTS_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "quillon.h"

namespace tool {

// A destination code of the tool only: the frame is shown as a picture.
constexpr int kPng = 100;
// YUV4MPEG2 streams of 4:2:0 frames, read and written as yuv420p frames each
// after a FRAME line.
constexpr int kY4m = 101;
// Semi-planar like SP with each pair Cr first, as FFmpeg's nv21. The
// exported routes have no code for it; the frame views convert it.
constexpr int kNv21 = 102;
// GStreamer's NV12_64Z32: the tiles of NV12Tile, with the chroma tiles right
// after the luma tiles instead of at the next multiple of 8192 bytes, as a
// filesink dump of a decoder's frames holds them.
constexpr int kNv12_64z32 = 103;
// Semi-planar, Cb first, each plane in rows of tiles stored left to right,
// the chroma tiles right after the luma tiles, as GStreamer places them:
// its NV12_16L32S (V4L2's MM21: 16 x 32-byte luma tiles, 16 x 16 chroma
// tiles), NV12_4L4, NV12_32L32 and NV12_8L128, and V4L2's VM12 and HM12
// (16 x 16 tiles in both planes), which GStreamer does not name.
constexpr int kNv12_16l32s = 104;
constexpr int kNv12_4l4 = 105;
constexpr int kNv12_32l32 = 106;
constexpr int kNv12_8l128 = 107;
constexpr int kNv12_16l16 = 108;
// RGB in the stream's own colours (--matrix, --range), by GStreamer's names
// and byte orders and in the order of quillon::RgbLayout: one plane of
// pixels, 4 bytes each for kRgbx to kAbgr (x and A are 255), 3 for kRgb and
// kBgr, 2 for kRgb16 and kBgr16 (low byte first, red or blue in bits
// 15..11). RGB565 is not one of them: it keeps the tiled frames' rule.
constexpr int kRgbx = 110;
constexpr int kBgrx = 111;
constexpr int kXrgb = 112;
constexpr int kXbgr = 113;
constexpr int kRgba = 114;
constexpr int kBgra = 115;
constexpr int kArgb = 116;
constexpr int kAbgr = 117;
constexpr int kRgb = 118;
constexpr int kBgr = 119;
constexpr int kRgb16 = 120;
constexpr int kBgr16 = 121;
inline bool isRgbLayout(int layout) { return layout >= kRgbx && layout <= kBgr16; }
// The bytes of one pixel of an RGB layout.
int64_t rgbPixelBytes(int layout);

// The tiles of a tiled plane: `width` bytes by `rows` rows each, stored in
// the 64 x 32 Z order or in rows of tiles left to right, `perRow` tiles in
// each of `tileRows` rows of tiles.
struct Tiles {
    bool zOrder = false;
    int64_t width = 0, rows = 0;
    int64_t perRow = 0, tileRows = 0;
};

// The tiles of a tiled layout's luma and chroma planes, without their
// counts; false for a linear layout.
bool tileShapes(int layout, Tiles* luma, Tiles* chroma);
inline bool isTiled(int layout) {
    Tiles luma, chroma;
    return tileShapes(layout, &luma, &chroma);
}
// Where tile (x, y) of a plane of these tiles starts, in bytes from the
// plane's first.
int64_t tileStart(const Tiles& tiles, int64_t x, int64_t y);

// Layout code for a name (`nv12tile`, `png`, ...) or one of its aliases
// (`nv12`, `i420`, ...), in any case; 0 for an unknown name.
int layoutByName(const std::string& name);
const char* layoutName(int layout);
// Whether the layout's chroma planes start at an alignment of the caller's
// choosing (--align, --in-align).
bool hasPlaneAlignment(int layout);
// Whether the tool's files of the layout have a form for odd sizes, with the
// chroma of the last column and row rounded up.
bool takesOddSizes(int layout);
// Every layout name and alias, for messages; png and y4m only where they
// are accepted.
std::string layoutNames(bool withPng, bool withY4m = true);
// The --help list of the layouts and their aliases.
std::string layoutHelp();
// The layout that the extension of a file's name names (`clip.y4m`,
// `dump.nv12tile`, `out.I420`), or 0.
int layoutFromName(const std::string& path);
// The tiled layouts, for messages.
std::string tiledLayoutNames();

struct Size {
    int64_t width = 0;
    int64_t height = 0;
};

// One plane: `rows` rows of `rowBytes` picture bytes, `stride` apart, from
// `offset`, in a plane that stores `storedRows` rows. A tiled plane is one
// row holding all its tiles, and says how they are stored.
struct Plane {
    const char* name;
    int64_t offset;
    int64_t stride;
    int64_t rowBytes;
    int64_t rows;
    int64_t storedRows;
    Tiles tiles = {};
};

struct Layout {
    std::vector<Plane> planes;
    int64_t frameBytes = 0;
};

// What one frame of a layout looks like: the picture, the buffer it sits in,
// the chroma plane alignment of packed planar and semi-planar frames, and
// whether YVU420P chroma rows are padded to 16 bytes (as the SP128M routes
// read and write them) rather than packed.
struct FrameShape {
    int layout = 0;
    Size picture;
    Size buffer;
    int64_t alignment = 1;
    bool paddedYvuRows = false;
};

// The buffer a frame of this layout and picture size has when nothing else is
// said: the picture itself, or whole luma tiles for a tiled layout.
Size naturalBuffer(int layout, Size picture);

// The shape of a frame of this layout in its natural buffer.
FrameShape shapeOf(int layout, Size picture, int64_t alignment);

// Checks a shape for the tool's files; returns an empty string or a message.
std::string checkShape(const FrameShape& shape);

Layout layoutOf(const FrameShape& shape);

// Copies the picture bytes of every plane of a frame from one form of a layout
// to another; bytes outside the picture are left as they are.
void movePlanes(const Layout& from, const uint8_t* src, const Layout& to, uint8_t* dst);

bool sameLayout(const Layout& a, const Layout& b);

// The --info text for a shape.
std::string describe(const FrameShape& shape);

}  // namespace tool

#endif  // QUILLON_TOOLS_LAYOUTS_H
