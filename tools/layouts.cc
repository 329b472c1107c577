#include "layouts.h"

#include <ctype.h>
#include <string.h>

#include <algorithm>

namespace tool {

namespace {

struct NamedLayout {
    const char* name;
    int code;
    const char* about = nullptr;  // for --help
};

// The order of --help and of the messages that list the layouts.
constexpr NamedLayout kLayouts[] = {
    {"nv12tile", NV12Tile, "semi-planar in 64x32 macro-tiles, Cb first"},
    {"nv12_64z32", kNv12_64z32, "the tiles of nv12tile, the chroma tiles right after the luma tiles "
                                "(GStreamer's NV12_64Z32)"},
    {"nv12_16l32s", kNv12_16l32s, "GStreamer's NV12_16L32S (MediaTek's MM21): rows of 16x32 luma and "
                                  "16x16 chroma tiles, Cb first, the chroma tiles right after the luma tiles"},
    {"nv12_4l4", kNv12_4l4, "GStreamer's NV12_4L4: rows of 4x4 tiles, likewise"},
    {"nv12_32l32", kNv12_32l32, "GStreamer's NV12_32L32: rows of 32x32 tiles, likewise"},
    {"nv12_8l128", kNv12_8l128, "GStreamer's NV12_8L128: rows of 8x128 tiles, likewise"},
    {"nv12_16l16", kNv12_16l16, "V4L2's VM12 and HM12: rows of 16x16 tiles in both planes, likewise"},
    {"sp128m", SP128M, "semi-planar, 128-byte rows, luma plane padded to 32 rows"},
    {"sp", SP, "semi-planar, Cb first, packed (NV12)"},
    {"nv21", kNv21, "semi-planar, Cr first, packed (FFmpeg's nv21)"},
    {"yuv420p", YUV420P, "planar Y, Cb, Cr (I420)"},
    {"yvu420p", YVU420P, "planar Y, Cr, Cb (YV12)"},
    {"yt", YT, "semi-planar, Cr first, chroma plane 4096-aligned"},
    {"rgb565", RGB565, "16-bit RGB, low byte first, red in bits 15..11, by the tiled frames' rule (BT.601 "
                       "limited, whatever --matrix and --range would say)"},
    {"rgbx", kRgbx, "(destination only, as is every layout down to bgr16) bytes R, G, B, 255 (GStreamer's RGBx, "
                    "FFmpeg's rgb0) in the stream's colours (--matrix, --range)"},
    {"bgrx", kBgrx, "bytes B, G, R, 255 (BGRx, FFmpeg's bgr0)"},
    {"xrgb", kXrgb, "bytes 255, R, G, B (xRGB, FFmpeg's 0rgb)"},
    {"xbgr", kXbgr, "bytes 255, B, G, R (xBGR, FFmpeg's 0bgr)"},
    {"rgba", kRgba, "bytes R, G, B, A = 255 (RGBA; FFmpeg's rgba too, as are the three below)"},
    {"bgra", kBgra, "bytes B, G, R, A = 255 (BGRA)"},
    {"argb", kArgb, "bytes A = 255, R, G, B (ARGB)"},
    {"abgr", kAbgr, "bytes A = 255, B, G, R (ABGR)"},
    {"rgb", kRgb, "bytes R, G, B (RGB, FFmpeg's rgb24)"},
    {"bgr", kBgr, "bytes B, G, R (BGR, FFmpeg's bgr24)"},
    {"rgb16", kRgb16, "16-bit, low byte first, red in bits 15..11: the top 5, 6 and 5 bits of R, G and B "
                      "(RGB16, FFmpeg's rgb565le)"},
    {"bgr16", kBgr16, "the same with blue in bits 15..11 (BGR16, FFmpeg's bgr565le)"},
    {"png", kPng, "(destination only) 8-bit RGB pictures to look at, in the stream's colours (--matrix, "
                  "--range); from rgb565, its own colours"},
    {"y4m", kY4m, "YUV4MPEG2 4:2:0 stream of yuv420p frames, as FFmpeg, mpv and x264 read and write it; as "
                  "INPUT its header gives the size, and its tags pass to a y4m OUTPUT unchanged"},
};

// Each tiled layout's luma and chroma tiles, as GStreamer and V4L2 describe
// them: bytes across (Cb, Cr pairs in chroma) and rows.
struct TiledLayout {
    int code;
    bool zOrder;
    int64_t lumaWidth, lumaRows, chromaWidth, chromaRows;
};

constexpr TiledLayout kTiledLayouts[] = {
    {NV12Tile, true, 64, 32, 64, 32},     {kNv12_64z32, true, 64, 32, 64, 32},
    {kNv12_16l32s, false, 16, 32, 16, 16}, {kNv12_4l4, false, 4, 4, 4, 4},
    {kNv12_32l32, false, 32, 32, 32, 32}, {kNv12_8l128, false, 8, 128, 8, 128},
    {kNv12_16l16, false, 16, 16, 16, 16},
};

int64_t roundUp(int64_t v, int64_t p) { return (v + p - 1) / p * p; }

bool isPowerOfTwo(int64_t p) { return p >= 1 && (p & (p - 1)) == 0; }

// A tiled plane of `width` bytes and `rows` rows in whole tiles of `shape`,
// from `offset`, as one row of all its tiles. Tile rows are counted from
// the plane's own rows: which Z tile rows are stored as pairs follows from
// the count.
Plane tiledPlane(const char* name, int64_t offset, Tiles shape, int64_t width, int64_t rows) {
    shape.perRow = (width + shape.width - 1) / shape.width;
    shape.tileRows = (rows + shape.rows - 1) / shape.rows;
    const int64_t bytes = shape.perRow * shape.tileRows * shape.width * shape.rows;
    return {name, offset, bytes, bytes, 1, 1, shape};
}

std::string sizeText(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

}  // namespace

// The names other tools give the same layouts (FFmpeg, V4L2, fourcc codes).
constexpr NamedLayout kAliases[] = {
    {"nv12", SP},           {"i420", YUV420P},      {"iyuv", YUV420P},     {"yv12", YVU420P},
    {"tm12", kNv12_64z32},  {"mm21", kNv12_16l32s}, {"vt12", kNv12_4l4},   {"st12", kNv12_32l32},
    {"na12", kNv12_8l128},  {"vm12", kNv12_16l16},  {"hm12", kNv12_16l16},
    // FFmpeg's names where they differ from GStreamer's; its rgba, bgra,
    // argb and abgr are GStreamer's byte orders too.
    {"rgb0", kRgbx},        {"bgr0", kBgrx},        {"0rgb", kXrgb},       {"0bgr", kXbgr},
    {"rgb24", kRgb},        {"bgr24", kBgr},        {"rgb565le", kRgb16},  {"bgr565le", kBgr16},
};

namespace {

// "nv12 = sp, i420 = iyuv = yuv420p, ...": each layout's aliases, in the
// order of the aliases' table.
std::string aliasText() {
    std::string out;
    for (size_t i = 0; i < sizeof kAliases / sizeof kAliases[0]; ++i) {
        bool seen = false;
        for (size_t j = 0; j < i; ++j) seen = seen || kAliases[j].code == kAliases[i].code;
        if (seen) continue;
        std::string group;
        for (const NamedLayout& a : kAliases) {
            if (a.code == kAliases[i].code) group += std::string(a.name) + " = ";
        }
        out += (out.empty() ? "" : ", ") + group + layoutName(kAliases[i].code);
    }
    return out;
}

// `text` after `lead`, in lines of at most `width` columns broken at spaces,
// each after the first indented to the width of `lead`.
std::string wrapped(const std::string& lead, const std::string& text, size_t width) {
    std::string out = lead, line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && lead.size() + line.size() + 1 + word.size() > width) {
            out += line + "\n" + std::string(lead.size(), ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    out += line;
    return out.substr(0, out.find_last_not_of(' ') + 1) + "\n";
}

}  // namespace

bool tileShapes(int layout, Tiles* luma, Tiles* chroma) {
    for (const TiledLayout& t : kTiledLayouts) {
        if (t.code != layout) continue;
        *luma = {t.zOrder, t.lumaWidth, t.lumaRows, 0, 0};
        *chroma = {t.zOrder, t.chromaWidth, t.chromaRows, 0, 0};
        return true;
    }
    return false;
}

int64_t tileStart(const Tiles& t, int64_t x, int64_t y) {
    const int64_t tileBytes = t.width * t.rows;
    if (!t.zOrder) return (y * t.perRow + x) * tileBytes;
    return tileBytes * static_cast<int64_t>(nv12TileGetTiledMemBlockNum(
                           static_cast<unsigned long>(x), static_cast<unsigned long>(y),
                           static_cast<unsigned long>(t.perRow), static_cast<unsigned long>(t.tileRows), nullptr));
}

int layoutByName(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    for (const NamedLayout& l : kLayouts) {
        if (lower == l.name) return l.code;
    }
    for (const NamedLayout& l : kAliases) {
        if (lower == l.name) return l.code;
    }
    return 0;
}

const char* layoutName(int layout) {
    for (const NamedLayout& l : kLayouts) {
        if (layout == l.code) return l.name;
    }
    return "?";
}

int64_t rgbPixelBytes(int layout) {
    return layout == kRgb || layout == kBgr ? 3 : layout == kRgb16 || layout == kBgr16 ? 2 : 4;
}

bool hasPlaneAlignment(int layout) {
    return layout == SP || layout == kNv21 || layout == YUV420P || layout == YVU420P;
}

std::string layoutNames(bool withPng, bool withY4m) {
    std::string names;
    for (const NamedLayout& l : kLayouts) {
        if ((l.code == kPng && !withPng) || (l.code == kY4m && !withY4m)) continue;
        names += (names.empty() ? "" : ", ") + std::string(l.name);
    }
    return names + " (also " + aliasText() + "; any case)";
}

std::string layoutHelp() {
    size_t longest = 0;
    for (const NamedLayout& l : kLayouts) longest = std::max(longest, strlen(l.name));
    std::string out;
    for (const NamedLayout& l : kLayouts) {
        std::string lead = (out.empty() ? "Layouts:  " : std::string(10, ' ')) + l.name;
        lead.resize(10 + longest + 2, ' ');
        out += wrapped(lead, l.about != nullptr ? l.about : "", 78);
    }
    return out + wrapped("Aliases:  ", aliasText() + "; names in any case", 78);
}

int layoutFromName(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size()) return 0;
    // A name such as ".nv12tile" alone is a hidden file, not an extension.
    if (dot == (slash == std::string::npos ? 0 : slash + 1)) return 0;
    return layoutByName(path.substr(dot + 1));
}

std::string tiledLayoutNames() {
    std::string names;
    for (const TiledLayout& t : kTiledLayouts) names += (names.empty() ? "" : ", ") + std::string(layoutName(t.code));
    return names;
}

Size naturalBuffer(int layout, Size picture) {
    Tiles luma, chroma;
    if (!tileShapes(layout, &luma, &chroma)) return picture;
    // The Z order stores tiles in pairs of columns.
    const int64_t across = luma.zOrder ? 2 * luma.width : luma.width;
    return {roundUp(picture.width, across), roundUp(picture.height, luma.rows)};
}

FrameShape shapeOf(int layout, Size picture, int64_t alignment) {
    FrameShape s;
    s.layout = layout;
    s.picture = picture;
    s.buffer = naturalBuffer(layout, picture);
    s.alignment = alignment;
    return s;
}

bool takesOddSizes(int layout) { return layout != YT; }

std::string checkShape(const FrameShape& s) {
    const char* name = layoutName(s.layout);
    const Size p = s.picture;
    const Size b = s.buffer;
    if (p.width < 1 || p.height < 1) return "the picture size must be at least 1x1";
    if (b.width < p.width || b.height < p.height) {
        return "the buffer " + sizeText(b) + " is smaller than the picture " + sizeText(p);
    }
    // The library rounds YT's chroma stride from the width rounded down to
    // even, which leaves no room for the pair of an odd last column.
    if (!takesOddSizes(s.layout) &&
        (p.width % 2 != 0 || p.height % 2 != 0 || b.width % 2 != 0 || b.height % 2 != 0)) {
        return std::string(name) + " needs an even width and height (picture " + sizeText(p) +
               ", buffer " + sizeText(b) + ")";
    }
    if (!isPowerOfTwo(s.alignment)) {
        return "the plane alignment must be a power of two, not " + std::to_string(s.alignment);
    }
    Tiles luma, chroma;
    if (tileShapes(s.layout, &luma, &chroma)) {
        // The library counts tiles per row and tile rows from the picture
        // size, and which tile rows are stored as pairs follows from that
        // count, so only the buffer of whole tiles around the picture reads
        // right. GStreamer places the rows of tiles the same way.
        const Size natural = naturalBuffer(s.layout, p);
        if (b.width != natural.width || b.height != natural.height) {
            return std::string("an ") + name + " frame of picture " + sizeText(p) + " has a buffer of " +
                   sizeText(natural) + " (whole " + std::to_string(luma.width) + "x" + std::to_string(luma.rows) +
                   " tiles); got " + sizeText(b);
        }
    }
    if (layoutOf(s).frameBytes >= (int64_t{1} << 31)) return "the frame is 2 GiB or more";
    return "";
}

Layout layoutOf(const FrameShape& s) {
    const int64_t w = s.picture.width;
    const int64_t h = s.picture.height;
    const int64_t bw = s.buffer.width;
    const int64_t bh = s.buffer.height;
    const int64_t chromaAt = roundUp(bw * bh, s.alignment);
    // A chroma sample covers 2 x 2 pixels, the last column and row of an odd
    // size included, as FFmpeg lays odd frames out: planar chroma rows of
    // half the width rounded up, pairs rows of the width rounded up to even,
    // and half the rows rounded up. For even sizes these are the halves.
    const int64_t ch = (h + 1) / 2, cbh = (bh + 1) / 2;
    const int64_t pairBytes = roundUp(w, 2), pairStride = roundUp(bw, 2);
    const int64_t cw = (w + 1) / 2, cbw = (bw + 1) / 2;
    Layout out;
    Tiles lumaTiles, chromaTiles;
    if (tileShapes(s.layout, &lumaTiles, &chromaTiles)) {
        // The chroma plane has a row of pairs for every two buffer rows and
        // follows the luma tiles, in NV12Tile from the next 8192-byte block.
        const Plane luma = tiledPlane("luma tiles", 0, lumaTiles, bw, bh);
        const int64_t chromaAt = s.layout == NV12Tile ? roundUp(luma.stride, 8192) : luma.stride;
        out.planes = {luma, tiledPlane("CbCr tiles", chromaAt, chromaTiles, pairStride, cbh)};
        out.frameBytes = out.planes[1].offset + out.planes[1].stride;
        return out;
    }
    switch (s.layout) {
    case SP128M: {
        const int64_t stride = roundUp(bw, 128);
        const int64_t lumaRows = roundUp(bh, 32);
        out.planes = {{"Y", 0, stride, w, h, lumaRows},
                      {"CbCr", stride * lumaRows, stride, pairBytes, ch, roundUp(cbh, 16)}};
        break;
    }
    case SP:
    case kNv21:
        out.planes = {{"Y", 0, bw, w, h, bh},
                      {s.layout == SP ? "CbCr" : "CrCb", chromaAt, pairStride, pairBytes, ch, cbh}};
        break;
    case YUV420P:
        out.planes = {{"Y", 0, bw, w, h, bh},
                      {"Cb", chromaAt, cbw, cw, ch, cbh},
                      {"Cr", chromaAt + cbw * cbh, cbw, cw, ch, cbh}};
        break;
    case YVU420P: {
        const int64_t stride = s.paddedYvuRows ? roundUp(cbw, 16) : cbw;
        out.planes = {{"Y", 0, bw, w, h, bh},
                      {"Cr", chromaAt, stride, cw, ch, cbh},
                      {"Cb", chromaAt + stride * cbh, stride, cw, ch, cbh}};
        break;
    }
    case YT:
        // Chroma rows are padded from the picture width, not the buffer's.
        out.planes = {{"Y", 0, bw, w, h, bh},
                      {"CrCb", roundUp(bw * bh, 4096), roundUp(w, 64), w, h / 2, bh / 2}};
        break;
    case RGB565:
        out.planes = {{"RGB565", 0, 2 * bw, 2 * w, h, bh}};
        break;
    default:
        if (isRgbLayout(s.layout)) {
            const int64_t bytes = rgbPixelBytes(s.layout);
            out.planes = {{"pixels", 0, bytes * bw, bytes * w, h, bh}};
        }
        break;
    }
    for (const Plane& p : out.planes) {
        out.frameBytes = std::max(out.frameBytes, p.offset + p.stride * p.storedRows);
    }
    return out;
}

void movePlanes(const Layout& from, const uint8_t* src, const Layout& to, uint8_t* dst) {
    for (size_t i = 0; i < from.planes.size() && i < to.planes.size(); ++i) {
        const Plane& a = from.planes[i];
        const Plane& b = to.planes[i];
        const int64_t bytes = std::min(a.rowBytes, b.rowBytes);
        const int64_t rows = std::min(a.rows, b.rows);
        for (int64_t r = 0; r < rows; ++r) {
            memcpy(dst + b.offset + r * b.stride, src + a.offset + r * a.stride,
                   static_cast<size_t>(bytes));
        }
    }
}

bool sameLayout(const Layout& a, const Layout& b) {
    if (a.planes.size() != b.planes.size() || a.frameBytes != b.frameBytes) return false;
    for (size_t i = 0; i < a.planes.size(); ++i) {
        const Plane& p = a.planes[i];
        const Plane& q = b.planes[i];
        if (p.offset != q.offset || p.stride != q.stride || p.rows != q.rows ||
            p.rowBytes != q.rowBytes) {
            return false;
        }
    }
    return true;
}

std::string describe(const FrameShape& s) {
    const Layout l = layoutOf(s);
    std::string out = std::string(layoutName(s.layout)) + ": picture " + sizeText(s.picture);
    const bool tiled = isTiled(s.layout);
    if (tiled) {
        out += ", buffer " + sizeText(s.buffer) +
               (l.planes[0].tiles.zOrder ? ", tiles in pairs of rows in Z order"
                                         : ", tiles in rows, each left to right");
    } else if (s.layout == SP128M) {
        // The record's buffer size is not what is stored: both planes are
        // padded, so name the rows that are.
        out += "; buffer of " + std::to_string(l.planes[0].stride) + "-byte rows, " +
               std::to_string(l.planes[0].storedRows) + " luma rows and " +
               std::to_string(l.planes[1].storedRows) + " chroma rows (" + sizeText(s.buffer) +
               " padded: rows to a multiple of 128 bytes, the luma plane to 32 rows, the chroma "
               "plane to 16)";
    } else {
        out += ", buffer " + sizeText(s.buffer);
    }
    if (hasPlaneAlignment(s.layout)) {
        out += ", plane alignment " + std::to_string(s.alignment);
    }
    out += "\nframe size: " + std::to_string(l.frameBytes) + " bytes\n";
    for (const Plane& p : l.planes) {
        out += "  " + std::string(p.name) + ": offset " + std::to_string(p.offset);
        if (tiled) {
            const Tiles& t = p.tiles;
            out += ", " + std::to_string(p.stride) + " bytes of " + std::to_string(t.width) + "x" +
                   std::to_string(t.rows) + " tiles (" + std::to_string(t.width * t.rows) + " bytes each), " +
                   std::to_string(t.perRow) + " per tile row, " + std::to_string(t.tileRows) +
                   (t.tileRows == 1 ? " tile row\n" : " tile rows\n");
        } else {
            out += ", stride " + std::to_string(p.stride) + ", " + std::to_string(p.storedRows) +
                   " rows, " + std::to_string(p.rowBytes) + " picture bytes in each of the first " +
                   std::to_string(p.rows) + "\n";
        }
    }
    return out;
}

}  // namespace tool
