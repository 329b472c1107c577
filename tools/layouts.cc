#include "layouts.h"

#include <ctype.h>
#include <string.h>

#include <algorithm>

namespace tool {

namespace {

struct NamedLayout {
    const char* name;
    int code;
};

constexpr NamedLayout kLayouts[] = {
    {"nv12tile", NV12Tile}, {"sp128m", SP128M}, {"sp", SP},         {"yuv420p", YUV420P},
    {"yvu420p", YVU420P},   {"yt", YT},         {"rgb565", RGB565}, {"png", kPng},
    {"y4m", kY4m},      {"nv21", kNv21},       {"nv12_64z32", kNv12_64z32},
};

int64_t roundUp(int64_t v, int64_t p) { return (v + p - 1) / p * p; }

bool isPowerOfTwo(int64_t p) { return p >= 1 && (p & (p - 1)) == 0; }

// Bytes of a tiled plane `width` bytes wide (a multiple of 128) and `rows`
// rows high: whole pairs of 64 x 32 tile rows, an unpaired last one included.
int64_t tiledPlaneBytes(int64_t width, int64_t rows) { return width * roundUp(rows, 32); }

std::string sizeText(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

}  // namespace

// The names other tools give the same layouts (FFmpeg, V4L2, fourcc codes).
constexpr NamedLayout kAliases[] = {
    {"nv12", SP}, {"i420", YUV420P}, {"iyuv", YUV420P}, {"yv12", YVU420P},
};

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

bool hasPlaneAlignment(int layout) {
    return layout == SP || layout == kNv21 || layout == YUV420P || layout == YVU420P;
}

std::string layoutNames(bool withPng) {
    std::string names;
    for (const NamedLayout& l : kLayouts) {
        if (l.code == kPng && !withPng) continue;
        names += (names.empty() ? "" : ", ") + std::string(l.name);
    }
    return names + " (also nv12 = sp, i420 = iyuv = yuv420p, yv12 = yvu420p; any case)";
}

Size naturalBuffer(int layout, Size picture) {
    if (isTiled(layout)) return {roundUp(picture.width, 128), roundUp(picture.height, 32)};
    return picture;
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
    if (isTiled(s.layout)) {
        // The library counts tiles per row and tile rows from the picture
        // size, and which tile rows are stored as pairs follows from that
        // count, so only the buffer of whole tiles around the picture reads
        // right.
        const Size natural = naturalBuffer(s.layout, p);
        if (b.width != natural.width || b.height != natural.height) {
            return std::string("an ") + name + " frame of picture " + sizeText(p) + " has a buffer of " +
                   sizeText(natural) + " (whole 64x32 tiles); got " + sizeText(b);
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
    switch (s.layout) {
    case NV12Tile: {
        // The chroma plane starts on an 8192-byte block after the luma tiles
        // and has a row of pairs for every two buffer rows.
        const int64_t luma = tiledPlaneBytes(bw, bh);
        const int64_t chroma = tiledPlaneBytes(bw, cbh);
        out.planes = {{"luma tiles", 0, luma, luma, 1, 1},
                      {"CbCr tiles", roundUp(luma, 8192), chroma, chroma, 1, 1}};
        break;
    }
    case kNv12_64z32: {
        const int64_t luma = tiledPlaneBytes(bw, bh);
        const int64_t chroma = tiledPlaneBytes(bw, cbh);
        out.planes = {{"luma tiles", 0, luma, luma, 1, 1}, {"CbCr tiles", luma, chroma, chroma, 1, 1}};
        break;
    }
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
    if (s.layout == SP128M) {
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
        if (isTiled(s.layout)) {
            out += ", " + std::to_string(p.stride) + " bytes of 64x32 tiles (2048 bytes each), " +
                   std::to_string(s.buffer.width / 64) + " per tile row, " +
                   std::to_string(p.stride / 2048 / (s.buffer.width / 64)) + " tile rows\n";
        } else {
            out += ", stride " + std::to_string(p.stride) + ", " + std::to_string(p.storedRows) +
                   " rows, " + std::to_string(p.rowBytes) + " picture bytes in each of the first " +
                   std::to_string(p.rows) + "\n";
        }
    }
    return out;
}

}  // namespace tool
