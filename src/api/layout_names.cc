// Layouts by the names and codes other software gives them.
#include <stddef.h>
#include <stdint.h>

#include "api/fourcc.h"
#include "quillon/frame.h"

namespace quillon {

namespace {

// Turns three ways of naming a pixel layout into one QuillonLayout: text names, V4L2 fourccs, and
// DRM fourccs paired with a modifier. Names and V4L2 codes are looked up by a linear scan of a
// constant table, while DRM codes go through switches because the modifier has a say in the
// answer. Input that matches nothing yields QUILLON_LAYOUT_NONE. The tables are constant and no
// state is kept, so the lookups can be called in any order.
struct Name {
    // Must be stored in lower case: sameName folds only the caller's text, so an entry with a
    // capital letter would never match.
    const char* name;
    QuillonLayout layout;
};

// GStreamer's names, FFmpeg's of the RGB layouts, this header's,
// quillon-convert's and the V4L2 fourccs of the tiled layouts. Only names
// of bytes in memory order: libyuv's and DRM's RGB names read a
// little-endian word from its top, and would mean other bytes here.
// quillon-convert's nv12tile is left out: it is the legacy record's own
// placement of the 64 x 32 tiles, with its chroma at an offset of its own,
// not a layout of planes placed anywhere.
constexpr Name kNames[] = {
    {"nv12", QUILLON_LAYOUT_NV12},
    {"sp", QUILLON_LAYOUT_NV12},
    {"nv21", QUILLON_LAYOUT_NV21},
    {"i420", QUILLON_LAYOUT_I420},
    {"yuv420p", QUILLON_LAYOUT_I420},
    {"iyuv", QUILLON_LAYOUT_I420},
    {"yv12", QUILLON_LAYOUT_YV12},
    {"yvu420p", QUILLON_LAYOUT_YV12},
    {"nv12_64z32", QUILLON_LAYOUT_NV12_64Z32},
    {"tm12", QUILLON_LAYOUT_NV12_64Z32},
    {"nv12_16l32s", QUILLON_LAYOUT_NV12_16L32S},
    {"mm21", QUILLON_LAYOUT_NV12_16L32S},
    {"nv12_4l4", QUILLON_LAYOUT_NV12_4L4},
    {"vt12", QUILLON_LAYOUT_NV12_4L4},
    {"nv12_32l32", QUILLON_LAYOUT_NV12_32L32},
    {"st12", QUILLON_LAYOUT_NV12_32L32},
    {"nv12_8l128", QUILLON_LAYOUT_NV12_8L128},
    {"na12", QUILLON_LAYOUT_NV12_8L128},
    {"at12", QUILLON_LAYOUT_NV12_8L128},
    {"nv12_16l16", QUILLON_LAYOUT_NV12_16L16},
    {"vm12", QUILLON_LAYOUT_NV12_16L16},
    {"hm12", QUILLON_LAYOUT_NV12_16L16},
    {"rgb565", QUILLON_LAYOUT_RGB565},
    {"rgb16", QUILLON_LAYOUT_RGB565},
    {"rgb565le", QUILLON_LAYOUT_RGB565},
    {"bgr565", QUILLON_LAYOUT_BGR565},
    {"bgr16", QUILLON_LAYOUT_BGR565},
    {"bgr565le", QUILLON_LAYOUT_BGR565},
    {"rgbx", QUILLON_LAYOUT_RGBX},
    {"rgb0", QUILLON_LAYOUT_RGBX},
    {"bgrx", QUILLON_LAYOUT_BGRX},
    {"bgr0", QUILLON_LAYOUT_BGRX},
    {"xrgb", QUILLON_LAYOUT_XRGB},
    {"0rgb", QUILLON_LAYOUT_XRGB},
    {"xbgr", QUILLON_LAYOUT_XBGR},
    {"0bgr", QUILLON_LAYOUT_XBGR},
    {"rgba", QUILLON_LAYOUT_RGBA},
    {"bgra", QUILLON_LAYOUT_BGRA},
    {"argb", QUILLON_LAYOUT_ARGB},
    {"abgr", QUILLON_LAYOUT_ABGR},
    {"rgb", QUILLON_LAYOUT_RGB},
    {"rgb24", QUILLON_LAYOUT_RGB},
    {"bgr", QUILLON_LAYOUT_BGR},
    {"bgr24", QUILLON_LAYOUT_BGR},
};

// ASCII only, whatever the locale: names are identifiers, not words.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Compares whole strings, folding the case of `given` alone. The walk is bounded by `known`.
bool sameName(const char* given, const char* known) {
    for (; *known != '\0'; ++given, ++known) {
        // Also stops at the end of a shorter `given`: "NV1" against "nv12" fails when its
        // terminator meets '2', so nothing past the terminator is read.
        if (lower(*given) != *known) return false;
    }
    // Rejects a longer `given` that merely starts with `known`: "nv12_4l4" against "nv12" leaves
    // the loop at '_'.
    return *given == '\0';
}

struct Code {
    uint32_t fourcc;
    QuillonLayout layout;
};

// Contiguous codes and their M variants share a layout, since a layout does not say whether the
// planes lie in one buffer. V4L2's 32-bit RGB names do not all follow memory order: XBGR32 is
// stored B, G, R, X and so maps to BGRX. Do not pair these rows by the look of their names.
constexpr Code kV4l2[] = {
    {v4l2::kNV12, QUILLON_LAYOUT_NV12},
    {v4l2::kNV12M, QUILLON_LAYOUT_NV12},
    {v4l2::kNV21, QUILLON_LAYOUT_NV21},
    {v4l2::kNV21M, QUILLON_LAYOUT_NV21},
    {v4l2::kYUV420, QUILLON_LAYOUT_I420},
    {v4l2::kYUV420M, QUILLON_LAYOUT_I420},
    {v4l2::kYVU420, QUILLON_LAYOUT_YV12},
    {v4l2::kYVU420M, QUILLON_LAYOUT_YV12},
    {v4l2::kNV12MT, QUILLON_LAYOUT_NV12_64Z32},
    {v4l2::kMM21, QUILLON_LAYOUT_NV12_16L32S},
    {v4l2::kNV12_4L4, QUILLON_LAYOUT_NV12_4L4},
    {v4l2::kNV12_32L32, QUILLON_LAYOUT_NV12_32L32},
    {v4l2::kNV12M_8L128, QUILLON_LAYOUT_NV12_8L128},
    {v4l2::kNV12_8L128, QUILLON_LAYOUT_NV12_8L128},
    {v4l2::kNV12MT_16X16, QUILLON_LAYOUT_NV12_16L16},
    {v4l2::kNV12_16L16, QUILLON_LAYOUT_NV12_16L16},
    {v4l2::kRGBX32, QUILLON_LAYOUT_RGBX},
    {v4l2::kXBGR32, QUILLON_LAYOUT_BGRX},
    {v4l2::kXRGB32, QUILLON_LAYOUT_XRGB},
    {v4l2::kBGRX32, QUILLON_LAYOUT_XBGR},
    {v4l2::kRGBA32, QUILLON_LAYOUT_RGBA},
    {v4l2::kABGR32, QUILLON_LAYOUT_BGRA},
    {v4l2::kARGB32, QUILLON_LAYOUT_ARGB},
    {v4l2::kBGRA32, QUILLON_LAYOUT_ABGR},
    {v4l2::kRGB24, QUILLON_LAYOUT_RGB},
    {v4l2::kBGR24, QUILLON_LAYOUT_BGR},
    {v4l2::kRGB565, QUILLON_LAYOUT_RGB565},
};

}  // namespace

}  // namespace quillon

extern "C" {

// Null is accepted and gives no layout. Spaces are not trimmed, so a padded name is unknown.
QuillonLayout quillon_layout_from_name(const char* name) {
    if (name == nullptr) return QUILLON_LAYOUT_NONE;
    for (const quillon::Name& n : quillon::kNames) {
        if (quillon::sameName(name, n.name)) return n.layout;
    }
    return QUILLON_LAYOUT_NONE;
}

QuillonLayout quillon_layout_from_v4l2(uint32_t fourcc) {
    // The whole 32-bit code must be equal; no bits are masked off first.
    for (const quillon::Code& c : quillon::kV4l2) {
        if (c.fourcc == fourcc) return c.layout;
    }
    return QUILLON_LAYOUT_NONE;
}

// The modifier is tested before the code because DRM uses one NV12 fourcc for linear and tiled
// frames alike.
QuillonLayout quillon_layout_from_drm(uint32_t fourcc, uint64_t modifier) {
    using namespace quillon::drm;
    if (modifier == kModLinear) {
        switch (fourcc) {
            case kNV12:
                return QUILLON_LAYOUT_NV12;
            case kNV21:
                return QUILLON_LAYOUT_NV21;
            case kYUV420:
                return QUILLON_LAYOUT_I420;
            case kYVU420:
                return QUILLON_LAYOUT_YV12;
            // DRM names a little-endian word from its top byte down: XBGR8888 has X highest and R
            // lowest, so memory holds R, G, B, X. The other 8-bit RGB cases reverse in the same
            // way.
            case kXBGR8888:
                return QUILLON_LAYOUT_RGBX;
            case kXRGB8888:
                return QUILLON_LAYOUT_BGRX;
            case kBGRX8888:
                return QUILLON_LAYOUT_XRGB;
            case kRGBX8888:
                return QUILLON_LAYOUT_XBGR;
            case kABGR8888:
                return QUILLON_LAYOUT_RGBA;
            case kARGB8888:
                return QUILLON_LAYOUT_BGRA;
            case kBGRA8888:
                return QUILLON_LAYOUT_ARGB;
            case kRGBA8888:
                return QUILLON_LAYOUT_ABGR;
            case kBGR888:
                return QUILLON_LAYOUT_RGB;
            case kRGB888:
                return QUILLON_LAYOUT_BGR;
            // Not reversed: here both sides name the fields of one 16-bit word from the top.
            case kRGB565:
                return QUILLON_LAYOUT_RGB565;
            case kBGR565:
                return QUILLON_LAYOUT_BGR565;
            default:
                return QUILLON_LAYOUT_NONE;
        }
    }
    // Tiled layouts exist only with NV12 chroma order, so NV21 with a tiled modifier has no
    // layout.
    if (fourcc != kNV12) return QUILLON_LAYOUT_NONE;
    switch (modifier) {
        case kModSamsung64x32:
            return QUILLON_LAYOUT_NV12_64Z32;
        case kModSamsung16x16:
            return QUILLON_LAYOUT_NV12_16L16;
        case kModVivanteTiled:
            return QUILLON_LAYOUT_NV12_4L4;
        case kModAllwinnerTiled:
            return QUILLON_LAYOUT_NV12_32L32;
        // An unlisted modifier is never assumed to be linear. NV12_16L32S and NV12_8L128 have no
        // case here and are reached only by name or V4L2 code.
        default:
            return QUILLON_LAYOUT_NONE;
    }
}

}  // extern "C"
