/* A C11 program that uses libquillon-frame as another project would: only
 * <quillon/frame.h>, linked through pkg-config or CMake's quillon::frame.
 * For each tiled layout it lays a picture out in tiles as the layout's
 * description places them, converts a crop of it to I420 and checks every
 * sample; the NV12MT case goes through the README's example. One layout is
 * also converted to BGRX and checked against the header's integer rule,
 * written out here in C. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <quillon/frame.h>

/* The README's example. */
/* The picture of a V4L2 NV12MT (TM12) capture buffer, cropped at (x, y),
 * as a new I420 frame in GStreamer's layout; null if refused. luma and
 * chroma are the buffer's two planes, with the bytesperline and sizeimage
 * VIDIOC_G_FMT gave for each. */
uint8_t* nv12mt_to_i420(void* luma, int64_t luma_bytesperline, int64_t luma_sizeimage,
                        void* chroma, int64_t chroma_bytesperline, int64_t chroma_sizeimage,
                        int32_t x, int32_t y, int32_t width, int32_t height, QuillonFrame* out) {
    QuillonFrame src;
    memset(&src, 0, sizeof src);
    src.layout = quillon_layout_from_v4l2(0x32314D54u); /* 'TM12', V4L2_PIX_FMT_NV12MT */
    src.width = width;
    src.height = height;
    src.x = x;
    src.y = y;
    src.plane[0].data = luma;
    src.plane[0].stride = luma_bytesperline;
    src.plane[0].rows = luma_sizeimage / luma_bytesperline;
    src.plane[1].data = chroma;
    src.plane[1].stride = chroma_bytesperline;
    src.plane[1].rows = chroma_sizeimage / chroma_bytesperline;

    int64_t size = 0;
    int status = quillon_frame_fill(out, QUILLON_LAYOUT_I420, width, height, NULL, &size);
    uint8_t* i420 = status == QUILLON_OK ? malloc((size_t)size) : NULL;
    if (i420 != NULL) {
        quillon_frame_fill(out, QUILLON_LAYOUT_I420, width, height, i420, &size);
        status = quillon_convert(&src, out);
    }
    if (status != QUILLON_OK) {
        fprintf(stderr, "NV12MT to I420: %s\n", quillon_status_string(status));
        free(i420);
        return NULL;
    }
    return i420;
}

static int failures = 0;

static void check(int ok, const char* layout, const char* what) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s: %s\n", layout, what);
        ++failures;
    }
}

struct Tiled {
    const char* name;
    int32_t layout;
    int64_t width, rows, chroma_rows; /* the tiles: bytes, luma rows, chroma rows */
    int z_order;
};

static const struct Tiled kTiled[] = {
    {"NV12_64Z32", QUILLON_LAYOUT_NV12_64Z32, 64, 32, 32, 1},
    {"NV12_16L32S", QUILLON_LAYOUT_NV12_16L32S, 16, 32, 16, 0},
    {"NV12_4L4", QUILLON_LAYOUT_NV12_4L4, 4, 4, 4, 0},
    {"NV12_32L32", QUILLON_LAYOUT_NV12_32L32, 32, 32, 32, 0},
    {"NV12_8L128", QUILLON_LAYOUT_NV12_8L128, 8, 128, 128, 0},
    {"NV12_16L16", QUILLON_LAYOUT_NV12_16L16, 16, 16, 16, 0},
};

/* The stored number of tile (tx, ty) in the 64 x 32 Z order: tile rows in
 * pairs, each pair in blocks of two columns by two rows stored as a Z,
 * blocks alternating between starting in the upper and in the lower row;
 * an unpaired last tile row left to right. */
static int64_t z_tile(int64_t tx, int64_t ty, int64_t across, int64_t down) {
    if (down % 2 == 1 && ty == down - 1) return ty * across + tx;
    const int64_t block = tx / 2;
    const int upper = ty % 2 == 0, upper_first = block % 2 == 0;
    return (ty - ty % 2) * across + 4 * block + (upper == upper_first ? 0 : 2) + tx % 2;
}

/* Where byte x of row y of a tiled plane lies. */
static int64_t tiled_offset(const struct Tiled* t, int chroma, const QuillonPlane* p, int64_t x,
                            int64_t y) {
    const int64_t rows = chroma ? t->chroma_rows : t->rows;
    const int64_t across = p->stride / t->width, down = p->rows / rows;
    const int64_t tx = x / t->width, ty = y / rows;
    const int64_t tile = t->z_order ? z_tile(tx, ty, across, down) : ty * across + tx;
    return tile * t->width * rows + (y % rows) * t->width + x % t->width;
}

static uint8_t luma_at(int64_t x, int64_t y) { return (uint8_t)(x * 7 + y * 13); }
static uint8_t cb_at(int64_t x, int64_t y) { return (uint8_t)(x * 5 + y * 3 + 1); }
static uint8_t cr_at(int64_t x, int64_t y) { return (uint8_t)(x * 11 + y * 2 + 7); }

enum { kWidth = 200, kHeight = 70, kX = 6, kY = 4 };

/* A 200 x 70 picture cropped at (6, 4) from a 206 x 74 stored frame of a
 * tiled layout, in a buffer of its own; null if it cannot be placed. */
static uint8_t* tiled_source(const struct Tiled* t, QuillonFrame* out) {
    const int32_t w = kWidth, h = kHeight, x0 = kX, y0 = kY;
    QuillonFrame src;
    int64_t size = 0;
    if (quillon_frame_fill(&src, t->layout, w + x0, h + y0, NULL, &size) != QUILLON_OK) {
        check(0, t->name, "placing the source");
        return NULL;
    }
    uint8_t* tiles = calloc(1, (size_t)size);
    if (tiles == NULL) return NULL;
    quillon_frame_fill(&src, t->layout, w + x0, h + y0, tiles, &size);
    for (int64_t y = 0; y < h + y0; ++y) {
        for (int64_t x = 0; x < w + x0; ++x) {
            uint8_t* luma = src.plane[0].data;
            luma[tiled_offset(t, 0, &src.plane[0], x, y)] = luma_at(x, y);
        }
    }
    for (int64_t y = 0; y < (h + y0 + 1) / 2; ++y) {
        for (int64_t x = 0; x < (w + x0 + 1) / 2; ++x) {
            uint8_t* pairs = src.plane[1].data;
            pairs[tiled_offset(t, 1, &src.plane[1], 2 * x, y)] = cb_at(x, y);
            pairs[tiled_offset(t, 1, &src.plane[1], 2 * x + 1, y)] = cr_at(x, y);
        }
    }
    src.width = w;
    src.height = h;
    src.x = x0;
    src.y = y0;
    *out = src;
    return tiles;
}

/* Each tiled layout's picture to I420. */
static void convert_tiled(const struct Tiled* t) {
    const int32_t w = kWidth, h = kHeight, x0 = kX, y0 = kY;
    QuillonFrame src;
    int64_t size = 0;
    uint8_t* tiles = tiled_source(t, &src);
    if (tiles == NULL) return;

    QuillonFrame dst;
    uint8_t* i420 = NULL;
    if (t->layout == QUILLON_LAYOUT_NV12_64Z32) {
        const QuillonPlane* l = &src.plane[0];
        const QuillonPlane* c = &src.plane[1];
        i420 = nv12mt_to_i420(l->data, l->stride, l->stride * l->rows, c->data, c->stride,
                              c->stride * c->rows, x0, y0, w, h, &dst);
    } else {
        int status = quillon_frame_fill(&dst, QUILLON_LAYOUT_I420, w, h, NULL, &size);
        i420 = status == QUILLON_OK ? malloc((size_t)size) : NULL;
        if (i420 != NULL) quillon_frame_fill(&dst, QUILLON_LAYOUT_I420, w, h, i420, &size);
        status = i420 != NULL ? quillon_convert(&src, &dst) : status;
        if (status != QUILLON_OK) {
            fprintf(stderr, "%s: %s\n", t->name, quillon_status_string(status));
            free(i420);
            i420 = NULL;
        }
    }
    check(i420 != NULL, t->name, "converts");
    if (i420 != NULL) {
        int same = 1;
        for (int64_t y = 0; y < h; ++y) {
            const uint8_t* row = (const uint8_t*)dst.plane[0].data + y * dst.plane[0].stride;
            for (int64_t x = 0; x < w; ++x) same &= row[x] == luma_at(x + x0, y + y0);
        }
        check(same, t->name, "luma");
        same = 1;
        for (int64_t y = 0; y < h / 2; ++y) {
            const uint8_t* cb = (const uint8_t*)dst.plane[1].data + y * dst.plane[1].stride;
            const uint8_t* cr = (const uint8_t*)dst.plane[2].data + y * dst.plane[2].stride;
            for (int64_t x = 0; x < w / 2; ++x) {
                same &= cb[x] == cb_at(x + x0 / 2, y + y0 / 2) && cr[x] == cr_at(x + x0 / 2, y + y0 / 2);
            }
        }
        check(same, t->name, "chroma");
    }
    free(i420);
    free(tiles);
}

/* v / 2^s rounded toward minus infinity, as the header's >> is, without
 * shifting a negative value (which C leaves to the implementation). */
static int32_t shift_down(int32_t v, int s) { return v >= 0 ? v >> s : ~(~v >> s); }

static uint8_t clamp_byte(int32_t v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

/* The header's integers for BT.709 limited range. */
static const int32_t kYGain = 19003;
static const int32_t kCbGain[3] = {0, -1747, 17305};
static const int32_t kCrGain[3] = {14686, -4366, 0};
static const int32_t kBias[3] = {-2028266, 634006, -2363498};

/* Component c (0 R, 1 G, 2 B) of a pixel by the header's rule. */
static uint8_t rule(int c, uint8_t y, uint8_t cb, uint8_t cr) {
    const int32_t yq = shift_down((int32_t)y * 257 * kYGain, 16);
    const int32_t cq = shift_down(kCbGain[c] * cb + kCrGain[c] * cr + kBias[c], 7);
    return clamp_byte(shift_down(yq + cq, 6));
}

/* The picture of one tiled layout, described as BT.709 limited range, to
 * BGRX (DRM's XRGB8888): B, G, R and 255 in memory, each 2 x 2 block of
 * pixels with its chroma pair. */
static void convert_tiled_to_bgrx(const struct Tiled* t) {
    const int32_t w = kWidth, h = kHeight, x0 = kX, y0 = kY;
    QuillonFrame src, dst;
    int64_t size = 0;
    uint8_t* tiles = tiled_source(t, &src);
    if (tiles == NULL) return;
    src.matrix = QUILLON_MATRIX_BT709;
    src.range = QUILLON_RANGE_LIMITED;
    int status = quillon_frame_fill(&dst, QUILLON_LAYOUT_BGRX, w, h, NULL, &size);
    uint8_t* bgrx = status == QUILLON_OK ? malloc((size_t)size) : NULL;
    if (bgrx != NULL) {
        quillon_frame_fill(&dst, QUILLON_LAYOUT_BGRX, w, h, bgrx, &size);
        status = quillon_convert(&src, &dst);
        if (status != QUILLON_OK) {
            fprintf(stderr, "%s to BGRX: %s\n", t->name, quillon_status_string(status));
        }
    }
    check(bgrx != NULL && status == QUILLON_OK, t->name, "converts to BGRX");
    if (bgrx != NULL && status == QUILLON_OK) {
        int same = 1;
        for (int64_t y = 0; y < h; ++y) {
            const uint8_t* row = bgrx + y * dst.plane[0].stride;
            for (int64_t x = 0; x < w; ++x) {
                const uint8_t l = luma_at(x + x0, y + y0);
                const uint8_t cb = cb_at((x + x0) / 2, (y + y0) / 2);
                const uint8_t cr = cr_at((x + x0) / 2, (y + y0) / 2);
                same &= row[4 * x] == rule(2, l, cb, cr) && row[4 * x + 1] == rule(1, l, cb, cr) &&
                        row[4 * x + 2] == rule(0, l, cb, cr) && row[4 * x + 3] == 255;
            }
        }
        check(same, t->name, "BGRX by the header's rule");
    }
    free(bgrx);
    free(tiles);
}

int main(void) {
    check(quillon_frame_version() == QUILLON_FRAME_VERSION, "version", "the header's");
    for (size_t i = 0; i < sizeof kTiled / sizeof kTiled[0]; ++i) convert_tiled(&kTiled[i]);
    convert_tiled_to_bgrx(&kTiled[1]); /* NV12_16L32S */
    if (failures != 0) return 1;
    puts("frame consumer: converted every tiled layout, and one to BGRX, through the installed "
         "libquillon-frame");
    return 0;
}
