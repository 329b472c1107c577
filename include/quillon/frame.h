/* quillon frame API: whole YCbCr 4:2:0 frames converted between memory
 * layouts (tiled, planar, semi-planar) and to RGB in the frame's own colours,
 * with every plane where the caller's buffers put it.
 *
 * Link with libquillon-frame (pkg-config quillon-frame; CMake
 * find_package(quillon) and the target quillon::frame). The header is C11
 * and C++; the library depends on the C library alone.
 *
 * Every function keeps no state, allocates nothing, starts no thread and
 * prints nothing. Calls may run at once on any threads as long as no two of
 * them write the same bytes: distinct destinations, or distinct bands of one
 * destination (quillon_convert_rows). A conversion either converts and
 * returns 0, or returns a negative status having written nothing; it never
 * reads or writes outside the bytes its frames describe. */
#ifndef QUILLON_FRAME_H
#define QUILLON_FRAME_H

#include <stdint.h>

#if defined(_WIN32)
#define QUILLON_FRAME_API
#else
#define QUILLON_FRAME_API __attribute__((visibility("default")))
#endif

/* The enumerations below keep int32_t values in C++ too, whatever value a
 * caller stores; the frame's fields are int32_t, so that their size never
 * depends on how a compiler sizes an enum. */
#ifdef __cplusplus
#define QUILLON_ENUM_TYPE : int32_t
extern "C" {
#else
#define QUILLON_ENUM_TYPE
#endif

#define QUILLON_FRAME_VERSION_MAJOR 0
#define QUILLON_FRAME_VERSION_MINOR 1
#define QUILLON_FRAME_VERSION_PATCH 0
/* The version as quillon_frame_version() gives it: major << 16 | minor << 8
 * | patch. Compare the two to learn the library a program runs with. */
#define QUILLON_FRAME_VERSION                                                 \
    ((QUILLON_FRAME_VERSION_MAJOR << 16) | (QUILLON_FRAME_VERSION_MINOR << 8) | \
     QUILLON_FRAME_VERSION_PATCH)

/* The version of the library loaded, as QUILLON_FRAME_VERSION. */
QUILLON_FRAME_API uint32_t quillon_frame_version(void);

/* Memory layouts. The values are fixed for good; 0 names none.
 *
 * Linear layouts (row y of a plane starts at data + y * stride):
 *   NV12, NV21   plane 0 luma; plane 1 rows of chroma pairs, Cb first
 *                (NV12) or Cr first (NV21)
 *   I420         plane 0 luma, plane 1 Cb, plane 2 Cr
 *   YV12         plane 0 luma, plane 1 Cr, plane 2 Cb
 * Tiled layouts, semi-planar with Cb first: plane 0 the luma tiles, plane 1
 * the tiles of the chroma pairs, each plane a block of whole tiles
 * (width x rows in bytes):
 *   NV12_64Z32   64 x 32 tiles in the Z order of pairs of tile rows
 *                (V4L2 NV12MT, DRM NV12 with the Samsung 64x32 modifier)
 *   NV12_16L32S  luma 16 x 32, chroma 16 x 16, in rows of tiles (MediaTek's
 *                MM21)
 *   NV12_4L4     4 x 4, in rows of tiles (V4L2 VT12, Hantro G2)
 *   NV12_32L32   32 x 32, in rows of tiles (V4L2 ST12, Allwinner)
 *   NV12_8L128   8 x 128, in rows of tiles (V4L2 NA12 and AT12, Amphion)
 *   NV12_16L16   16 x 16 in both planes, in rows of tiles (V4L2 VM12 and
 *                HM12, DRM NV12 with the Samsung 16x16 modifier)
 * In rows of tiles, the tiles of a tile row are stored left to right and the
 * tile rows one after the other. In the Z order, tile rows are stored in
 * pairs, two columns at a time in blocks of four tiles, and an unpaired last
 * tile row left to right; the plane's stored tile counts decide the order,
 * so a plane must be given with the rows its buffer really has.
 *
 * RGB layouts, linear, plane 0 only, by GStreamer's names: each pixel's
 * bytes in memory order, X and A being 255, and the same layout's names
 * elsewhere. DRM's names and libyuv's count the bytes of a little-endian
 * word from its most significant, so that BGRX here is DRM's XRGB8888 and
 * libyuv's ARGB:
 *   RGBX    R, G, B, X   FFmpeg rgb0, DRM XBGR8888, V4L2 RGBX32, libyuv ABGR
 *   BGRX    B, G, R, X   FFmpeg bgr0, DRM XRGB8888, V4L2 XBGR32, libyuv ARGB
 *   XRGB    X, R, G, B   FFmpeg 0rgb, DRM BGRX8888, V4L2 XRGB32, libyuv BGRA
 *   XBGR    X, B, G, R   FFmpeg 0bgr, DRM RGBX8888, V4L2 BGRX32, libyuv RGBA
 *   RGBA    R, G, B, A   FFmpeg rgba, DRM ABGR8888, V4L2 RGBA32, libyuv ABGR
 *   BGRA    B, G, R, A   FFmpeg bgra, DRM ARGB8888, V4L2 ABGR32, libyuv ARGB
 *   ARGB    A, R, G, B   FFmpeg argb, DRM BGRA8888, V4L2 ARGB32, libyuv BGRA
 *   ABGR    A, B, G, R   FFmpeg abgr, DRM RGBA8888, V4L2 BGRA32, libyuv RGBA
 *   RGB     R, G, B      FFmpeg rgb24, DRM BGR888, V4L2 RGB24, libyuv RAW
 *   BGR     B, G, R      FFmpeg bgr24, DRM RGB888, V4L2 BGR24, libyuv RGB24
 *   RGB565  a 16-bit word, low byte first: R in bits 15..11, G in 10..5, B
 *           in 4..0 (GStreamer RGB16, FFmpeg rgb565le, DRM RGB565, V4L2
 *           RGB565, libyuv RGB565)
 *   BGR565  the same with B in bits 15..11 and R in 4..0 (GStreamer BGR16,
 *           FFmpeg bgr565le, DRM BGR565)
 *
 * Served: every tiled layout and NV12, NV21, I420, YV12 as sources; NV12,
 * NV21, I420, YV12 and every RGB layout as destinations. */
typedef enum QuillonLayout QUILLON_ENUM_TYPE {
    QUILLON_LAYOUT_NONE = 0,
    QUILLON_LAYOUT_NV12 = 1,
    QUILLON_LAYOUT_NV21 = 2,
    QUILLON_LAYOUT_I420 = 3,
    QUILLON_LAYOUT_YV12 = 4,
    QUILLON_LAYOUT_NV12_64Z32 = 5,
    QUILLON_LAYOUT_NV12_16L32S = 6,
    QUILLON_LAYOUT_NV12_4L4 = 7,
    QUILLON_LAYOUT_NV12_32L32 = 8,
    QUILLON_LAYOUT_NV12_8L128 = 9,
    QUILLON_LAYOUT_NV12_16L16 = 10,
    QUILLON_LAYOUT_RGB565 = 11,
    QUILLON_LAYOUT_RGBX = 12,
    QUILLON_LAYOUT_BGRX = 13,
    QUILLON_LAYOUT_XRGB = 14,
    QUILLON_LAYOUT_XBGR = 15,
    QUILLON_LAYOUT_RGBA = 16,
    QUILLON_LAYOUT_BGRA = 17,
    QUILLON_LAYOUT_ARGB = 18,
    QUILLON_LAYOUT_ABGR = 19,
    QUILLON_LAYOUT_RGB = 20,
    QUILLON_LAYOUT_BGR = 21,
    QUILLON_LAYOUT_BGR565 = 22
} QuillonLayout;

/* The colour description of a YCbCr frame. 0 and 0 are BT.601 limited
 * range. It is read only where a conversion changes colour, from a source
 * converted to an RGB layout; YCbCr to YCbCr moves samples unchanged.
 * Values not listed are refused on any frame.
 *
 * RGB is made by one integer rule, the same on every processor, from each
 * pixel's Y and its chroma pair's Cb and Cr (each 0 to 255): for each
 * component c of R, G and B (0, 1, 2),
 *
 *   int32_t yq = (Y * 257 * y_gain) >> 16;
 *   int32_t cq = (cb_gain[c] * Cb + cr_gain[c] * Cr + bias[c]) >> 7;
 *   c = clamp((yq + cq) >> 6, 0, 255);
 *
 * in 32-bit integers, which no step overflows, where >> rounds toward minus
 * infinity (an arithmetic shift), and with these integers:
 *
 *                   y_gain  cb_gain[3]        cr_gain[3]        bias[3]
 *   BT.601 limited  19003   0, -3209, 16525   13075, -6660, 0   -1822058, 1114774, -2263658
 *   BT.601 full     16320   0, -2819, 14516   11485, -5850, 0   -1465920, 1113792, -1853888
 *   BT.709 limited  19003   0, -1747, 17305   14686, -4366, 0   -2028266,  634006, -2363498
 *   BT.709 full     16320   0, -1535, 15201   12901, -3835, 0   -1647168,  691520, -1941568
 *   BT.2020 limited 19003   0, -1535, 17545   13752, -5328, 0   -1908714,  730006, -2394218
 *   BT.2020 full    16320   0, -1348, 15412   12080, -4681, 0   -1542080,  775872, -1968576
 *
 * yq and cq are the luma and chroma parts in units of 1/64. The gains are
 * those of the exact rule: with Kr, Kb of the matrix (BT.601 0.299, 0.114;
 * BT.709 0.2126, 0.0722; BT.2020 0.2627, 0.0593), Y' = (Y - 16) / 219 and
 * C' = (C - 128) / 224 (limited) or Y' = Y / 255 and C' = (C - 128) / 255
 * (full), R = Y' + 2 (1 - Kr) Cr', B = Y' + 2 (1 - Kb) Cb', G = (Y' - Kr R -
 * Kb B) / (1 - Kr - Kb), each 255 times that, clamped and rounded. Rounded
 * to the nearest integer, y_gain is 64 * 65536 / 257 times the luma gain
 * (255 / 219 limited, 1 full), cb_gain[c] and cr_gain[c] are 8192 times the
 * exact rule's gains of Cb - 128 and Cr - 128 for component c, and bias[c]
 * is -128 (cb_gain[c] + cr_gain[c]) - 8192 times the luma gain times 16
 * (limited; 0 full) + 4160: the chroma's 128 and the luma's offset taken
 * off, and both shifts rounded. Every component lies within 1 of the exact
 * rule's.
 *
 * Chroma is taken nearest, as libyuv does by default: each 2 x 2 block of
 * pixels from the frame's x and y takes its one chroma pair, with no
 * filtering; an odd last column or row takes the pair of its block. An
 * interlaced source (QUILLON_FLAG_INTERLACED) stores its two fields' rows
 * in turn, and their chroma rows in turn: row r of the picture takes the
 * picture's chroma row 2 (r / 4) + r % 2, counted from the frame's y / 2,
 * or the picture's last chroma row where that lies past it (the last row of
 * a height of 4 n + 2). RGB565 and BGR565 keep the top 5, 6 and 5 bits of
 * R, G and B. */
typedef enum QuillonMatrix QUILLON_ENUM_TYPE {
    QUILLON_MATRIX_BT601 = 0,
    QUILLON_MATRIX_BT709 = 1,
    QUILLON_MATRIX_BT2020 = 2
} QuillonMatrix;

typedef enum QuillonRange QUILLON_ENUM_TYPE {
    QUILLON_RANGE_LIMITED = 0,
    QUILLON_RANGE_FULL = 1
} QuillonRange;

/* The bits of a frame's flags. A bit not defined here is refused. */
typedef enum QuillonFlag QUILLON_ENUM_TYPE {
    /* The frame is interlaced 4:2:0: its chroma rows take turns between the
     * fields (see QuillonMatrix). Read only from a source converted to an
     * RGB layout, whose y must then be a multiple of 4, a pair of each
     * field's rows; YCbCr to YCbCr moves both fields' rows unchanged. */
    QUILLON_FLAG_INTERLACED = 1
} QuillonFlag;

/* One plane.
 *
 * data    the plane's first byte: row 0, column 0 of a linear plane; the
 *         first stored tile of a tiled plane. A source's planes are only
 *         read.
 * stride  a linear plane: the bytes from one row's start to the next's. A
 *         tiled plane: the bytes of one row of pixels across the whole
 *         padded plane, as V4L2's bytesperline and DRM's pitch give it:
 *         tiles per stored row times the tile's width in bytes. Positive;
 *         no negative strides (no flips).
 * rows    the rows the plane holds. A tiled plane: its padded rows, a
 *         multiple of its tile's rows (so tiles per row = stride / tile
 *         width, tile rows = rows / tile rows). A linear plane: 0 means as
 *         many as the picture needs; another value is checked against it.
 *
 * A tiled plane holds stride x rows bytes from data. A linear plane is read
 * or written only in the picture's rectangle: from byte x (chroma: sample
 * x / 2; RGB: pixel x) of row y (chroma: y / 2) for the picture's rows and
 * columns. */
typedef struct QuillonPlane {
    void* data;
    int64_t stride;
    int64_t rows;
} QuillonPlane;

/* A frame.
 *
 * layout          a QuillonLayout
 * width, height   the picture converted, in pixels; the same in the source
 *                 and the destination (no scaling). Odd sizes are served:
 *                 the chroma of the last column and row is rounded up, a
 *                 sample for every 2 x 2 pixels, as GStreamer and FFmpeg
 *                 store such frames. Not negative: unlike libyuv's, a
 *                 negative height does not flip the picture.
 * x, y            the picture's top-left pixel inside the stored planes (a
 *                 crop). Even and not negative, since each chroma sample
 *                 serves 2 x 2 pixels (an interlaced source's y to RGB: a
 *                 multiple of 4); on a tiled plane anywhere inside a tile.
 * matrix, range   a QuillonMatrix and a QuillonRange (see there)
 * flags           QuillonFlag bits, or 0; other bits are refused, kept for
 *                 later use
 * plane           the planes in the order the layout names them; planes the
 *                 layout does not use are not read. */
typedef struct QuillonFrame {
    int32_t layout;
    int32_t width;
    int32_t height;
    int32_t x;
    int32_t y;
    int32_t matrix;
    int32_t range;
    uint32_t flags;
    QuillonPlane plane[3];
} QuillonFrame;

/* Status values. 0 is success; a refusal is negative, and writes nothing.
 *
 * A refusal that concerns one frame, or one plane of it, says which: the
 * status is -(cause | frame << 8 | (plane + 1) << 10), where cause is the
 * magnitude of one of the QuillonStatus values below, frame is 1 for the
 * source and 2 for the destination, and plane + 1 is 0 when no one plane
 * is meant. quillon_status_cause(), quillon_status_frame() and
 * quillon_status_plane() take a status apart; quillon_status_string() says
 * all of it in a line. */
typedef enum QuillonStatus QUILLON_ENUM_TYPE {
    QUILLON_OK = 0,
    /* A frame pointer, or a plane's data, is null. */
    QUILLON_ERROR_NULL = -1,
    /* The layout is not a QuillonLayout, or is QUILLON_LAYOUT_NONE. */
    QUILLON_ERROR_LAYOUT = -2,
    /* The pair is not served: an RGB source, a tiled destination. */
    QUILLON_ERROR_PAIR = -3,
    /* flags has a bit that is not a QuillonFlag. */
    QUILLON_ERROR_FLAGS = -4,
    /* matrix is not one of the listed values. */
    QUILLON_ERROR_MATRIX = -5,
    /* range is not one of the listed values. */
    QUILLON_ERROR_RANGE = -6,
    /* -7 is not used. */
    /* A negative width or height. */
    QUILLON_ERROR_SIZE = -8,
    /* The source's and the destination's width or height differ. */
    QUILLON_ERROR_SIZE_MISMATCH = -9,
    /* x or y is negative or odd, or an interlaced source's y, converted to
     * an RGB layout, is not a multiple of 4. */
    QUILLON_ERROR_ORIGIN = -10,
    /* A stride smaller than the picture's row from x (negative and zero
     * strides included), on a linear or a tiled plane. */
    QUILLON_ERROR_STRIDE = -11,
    /* A tiled plane's stride that is not a whole number of tiles (of pairs
     * of tiles in the 64 x 32 Z order). */
    QUILLON_ERROR_TILE_STRIDE = -12,
    /* A tiled plane's rows that are not a positive whole number of tile
     * rows. */
    QUILLON_ERROR_TILE_ROWS = -13,
    /* A plane's rows that do not reach the picture's last row from y, or
     * negative rows. */
    QUILLON_ERROR_ROWS = -14,
    /* A plane whose bytes, from its first to the last one the picture needs
     * (a tiled plane: all of them), or whose stride, reach 2^31. */
    QUILLON_ERROR_EXTENT = -15,
    /* A band that is not served: see quillon_convert_rows. */
    QUILLON_ERROR_BAND = -16,
    /* A destination plane that starts where a source plane or another
     * destination plane starts, or inside a tiled source plane. */
    QUILLON_ERROR_OVERLAP = -17,
    /* The library refused a request its own checks passed: a fault of the
     * library, to be reported. */
    QUILLON_ERROR_INTERNAL = -18
} QuillonStatus;

/* Where a status points: quillon_status_frame() gives one of these. */
enum { QUILLON_FRAME_NONE = 0, QUILLON_FRAME_SOURCE = 1, QUILLON_FRAME_DESTINATION = 2 };

/* The QuillonStatus cause of a status: 0 for 0, the cause for a refusal,
 * QUILLON_ERROR_INTERNAL for a value no function returns. */
static inline int quillon_status_cause(int status) {
    if (status == 0) return 0;
    if (status > 0 || status < -0xFFF) return QUILLON_ERROR_INTERNAL;
    return -((-status) & 0xFF);
}

/* The frame a status points at: QUILLON_FRAME_SOURCE, _DESTINATION or
 * _NONE. */
static inline int quillon_status_frame(int status) {
    if (status >= 0 || status < -0xFFF) return QUILLON_FRAME_NONE;
    return ((-status) >> 8) & 3;
}

/* The plane a status points at, 0 to 2, or -1 for none. */
static inline int quillon_status_plane(int status) {
    if (status >= 0 || status < -0xFFF) return -1;
    return (((-status) >> 10) & 3) - 1;
}

/* One line of English that says what a status means: what was refused,
 * where and why ("destination plane 2: its stride is smaller than ...").
 * Never null; a static string. */
QUILLON_FRAME_API const char* quillon_status_string(int status);

/* Converts the picture of src into dst. Returns 0, or a negative status
 * with nothing written.
 *
 * Source and destination must not overlap, nor the destination's planes
 * each other. A destination plane that starts where another plane starts,
 * or inside a tiled source plane, is refused (QUILLON_ERROR_OVERLAP); other
 * overlaps are not seen, and give undefined bytes.
 *
 * An empty picture (a width or height of 0) converts nothing and returns 0
 * once the frames' own fields are checked; its planes are not read. */
QUILLON_FRAME_API int quillon_convert(const QuillonFrame* src, const QuillonFrame* dst);

/* Converts picture rows first_row to first_row + rows - 1 (counted from the
 * frames' y), and the chroma rows that serve them, into the same rows of
 * dst: exactly the bytes quillon_convert writes there. Bands that cover the
 * picture, converted on any threads in any order, give the frame
 * quillon_convert gives.
 *
 * A band starts at first_row 0 or where the source's y + first_row is a
 * step of the source's layout, and ends at the picture's last row or on
 * such a step: the steps are multiples of 64 for NV12_64Z32 (a pair of tile
 * rows), of the luma tile's rows for the other tiled layouts (32 for
 * NV12_16L32S and NV12_32L32, 4 for NV12_4L4, 128 for NV12_8L128, 16 for
 * NV12_16L16), and of 2 (a chroma row) for linear sources, or of 4 (a
 * chroma row of each field) for an interlaced linear source converted to
 * an RGB layout. first_row and rows are not negative, and first_row + rows
 * is at most the height; a band of no rows converts nothing. Anything else
 * is QUILLON_ERROR_BAND. */
QUILLON_FRAME_API int quillon_convert_rows(const QuillonFrame* src, const QuillonFrame* dst,
                                           int32_t first_row, int32_t rows);

/* Sets *frame to a width x height picture of `layout` in one buffer, with
 * GStreamer's default placement (gst_video_info_set_format), and *size to
 * the bytes the buffer needs. frame->plane[i].data points into `buffer`,
 * or is null when buffer is null, so that a first call can ask the size;
 * x, y, matrix, range and flags are 0. Every field of *frame is set.
 *
 * YCbCr linear layouts: rows padded to 4 bytes (luma width, chroma samples
 * or pairs), the planes one after the other, luma holding the height
 * rounded up to even. RGB layouts: height rows of the pixels' bytes (4, 3
 * or 2 a pixel) padded to 4 bytes. Tiled layouts: as many tiles a row in both planes as
 * the width needs (NV12_64Z32: rounded up to even), each plane the tile rows
 * its rows need (chroma: half the height, rounded up), the chroma tiles
 * right after the luma tiles; GStreamer's size reserves each chroma tile a
 * luma tile's bytes, which for NV12_16L32S is twice what its chroma tiles
 * hold, and *size follows it. NV12_16L16, which GStreamer does not name, is
 * placed by the same rule.
 *
 * Returns 0, or with nothing written: QUILLON_ERROR_NULL (null frame or
 * size), QUILLON_ERROR_LAYOUT, QUILLON_ERROR_SIZE (negative), or
 * QUILLON_ERROR_EXTENT when a plane would reach 2^31 bytes. */
QUILLON_FRAME_API int quillon_frame_fill(QuillonFrame* frame, QuillonLayout layout, int32_t width,
                                         int32_t height, void* buffer, int64_t* size);

/* A layout by name, in any case: GStreamer's names (NV12, NV21, I420, YV12,
 * NV12_64Z32, NV12_16L32S, NV12_4L4, NV12_32L32, NV12_8L128, RGBx, BGRx,
 * xRGB, xBGR, RGBA, BGRA, ARGB, ABGR, RGB, BGR, RGB16, BGR16), FFmpeg's of
 * the RGB layouts (rgb0, bgr0, 0rgb, 0bgr, rgba, bgra, argb, abgr, rgb24,
 * bgr24, rgb565le, bgr565le), this header's (NV12_16L16, RGB565, BGR565),
 * quillon-convert's (sp, yuv420p, yvu420p, iyuv) and V4L2 fourccs of tiled
 * layouts (TM12, MM21, VT12, ST12, NA12, AT12, VM12, HM12). Every RGB name
 * taken gives its bytes in memory order; libyuv's are not taken, as its
 * ARGB is this header's BGRA. QUILLON_LAYOUT_NONE for anything else, null
 * included. */
QUILLON_FRAME_API QuillonLayout quillon_layout_from_name(const char* name);

/* A layout by V4L2 pixel format (linux/videodev2.h): NV12 and NM12, NV21
 * and NM21, YU12 and YM12, YV12 and YM21, TM12, MM21, VT12, ST12, NA12 and
 * AT12, VM12, HM12; the RGB formats of the table above (V4L2_PIX_FMT_RGBX32
 * and the other eight of 32 bits, RGB24, BGR24, RGB565). Not the deprecated
 * BGR32 and RGB32, whose fourth byte may be alpha or not.
 * QUILLON_LAYOUT_NONE for any other. */
QUILLON_FRAME_API QuillonLayout quillon_layout_from_v4l2(uint32_t fourcc);

/* A layout by DRM format and modifier (drm_fourcc.h): NV12, NV21, YUV420,
 * YVU420 and the RGB formats of the table above (XRGB8888, ARGB8888 and the
 * other six of 32 bits, RGB888, BGR888, RGB565, BGR565) with the linear
 * modifier; NV12 with the Samsung 64x32 and
 * 16x16 tile modifiers, Vivante's tiled (4 x 4) and Allwinner's tiled
 * (32 x 32) modifiers. QUILLON_LAYOUT_NONE for any other pair (MM21 and the
 * 8 x 128 layout have no modifier). */
QUILLON_FRAME_API QuillonLayout quillon_layout_from_drm(uint32_t fourcc, uint64_t modifier);

#ifdef __cplusplus
}
#endif

#undef QUILLON_ENUM_TYPE

#endif /* QUILLON_FRAME_H */
