/* A C program that uses the library as a C caller would: the header compiled
 * as C11, the shared object linked with the C driver. It converts a small
 * planar frame to SP128M and that to RGB565 with the standard clamp table
 * filled by the header's C helper, and checks every byte that comes out. */
#include <stdio.h>
#include <string.h>

#include "quillon.h"

static int failures = 0;

static void check(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

static ColorConvertParams record(int32_t format, uint64_t width, uint64_t height,
                                 unsigned char* buffer) {
    ColorConvertParams p;
    memset(&p, 0, sizeof p);
    p.width = width;
    p.height = height;
    p.cropWidth = width;
    p.cropHeight = height;
    p.format = format;
    p.buffer = buffer;
    p.planeAlignment = 1;
    return p;
}

int main(void) {
    /* 4 x 2 YUV420P: luma rows, then Cb (2 bytes), then Cr (2 bytes). The
     * left pixel pair is neutral grey chroma, the right one strong Cr. */
    unsigned char planar[4 * 2 + 2 + 2] = {16, 235, 82, 82, 16, 235, 82, 82, 128, 128, 128, 240};

    /* SP128M of 4 x 2: 128-byte rows, 32 luma rows, then 16 chroma rows. */
    static unsigned char sp128m[128 * (32 + 16)];
    memset(sp128m, 0xAA, sizeof sp128m);
    check(convert(record(YUV420P, 4, 2, planar), record(SP128M, 4, 2, sp128m), NULL) == 0,
          "YUV420P to SP128M converts");
    check(memcmp(sp128m, planar, 4) == 0 && memcmp(sp128m + 128, planar + 4, 4) == 0,
          "SP128M luma rows");
    const unsigned char pairs[4] = {128, 128, 128, 240};
    check(memcmp(sp128m + 128 * 32, pairs, 4) == 0, "SP128M chroma pairs, Cb first");
    check(sp128m[4] == 0 && sp128m[128 * 32 + 4] == 0, "SP128M margins are zero");

    unsigned char entries[kQuillonClipTableEntries];
    unsigned char* const clip = quillonFillClipTable(entries);
    check(clip == entries + 277, "the helper returns entry 0");
    check(clip[-277] == 0 && clip[-1] == 0 && clip[0] == 0 && clip[200] == 200 &&
              clip[255] == 255 && clip[256] == 255 && clip[534] == 255,
          "the helper fills the clamp");

    unsigned char rgb[4 * 2 * 2];
    memset(rgb, 0xAA, sizeof rgb);
    check(convert(record(SP128M, 4, 2, sp128m), record(RGB565, 4, 2, rgb), clip) == 0,
          "SP128M to RGB565 converts");
    /* Y 16 and 235 on grey give black and white (298 * 219 / 256 = 254 in
     * every channel). On the right pair, first byte 128 and second 240 with
     * Y 82: 517 * 112 drives the top bits to 255, green is
     * (298 * 66 - 100 * 112) / 256 = 33 and the low bits 298 * 66 / 256 = 76:
     * 31 << 11 | 8 << 5 | 9. */
    const unsigned char want[16] = {0x00, 0x00, 0xFF, 0xFF, 0x09, 0xF9, 0x09, 0xF9,
                                    0x00, 0x00, 0xFF, 0xFF, 0x09, 0xF9, 0x09, 0xF9};
    check(memcmp(rgb, want, sizeof want) == 0, "RGB565 pixels, low byte first");

    /* A code that names no layout is refused and nothing is written. */
    unsigned char untouched[sizeof rgb];
    memset(rgb, 0x5C, sizeof rgb);
    memcpy(untouched, rgb, sizeof rgb);
    check(convert(record(SP128M, 4, 2, sp128m), record(99, 4, 2, rgb), clip) == -1,
          "an unknown destination code is refused");
    check(memcmp(rgb, untouched, sizeof rgb) == 0, "a refusal writes nothing");

    if (failures == 0) printf("C caller: every check passed\n");
    return failures == 0 ? 0 : 1;
}
