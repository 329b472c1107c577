// The RGB rule against the exact one it approximates, for every (Y, Cb, Cr)
// at every matrix and range, and the byte orders of the RGB layouts.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <string>

#include "rgb/rgb_rows.h"

namespace {

using quillon::RgbLayout;
using quillon::YcbcrMatrix;
using quillon::YcbcrRange;

// kr and kb are the weights of red and blue in luma. The test derives green's as 1 - kr - kb,
// 0.587 for BT.601, so the three sum to 1.
struct Colours {
    const char* name;
    YcbcrMatrix matrix;
    YcbcrRange range;
    double kr, kb;
};

const Colours kColours[] = {
    {"BT601Limited", YcbcrMatrix::kBT601, YcbcrRange::kLimited, 0.299, 0.114},
    {"BT601Full", YcbcrMatrix::kBT601, YcbcrRange::kFull, 0.299, 0.114},
    {"BT709Limited", YcbcrMatrix::kBT709, YcbcrRange::kLimited, 0.2126, 0.0722},
    {"BT709Full", YcbcrMatrix::kBT709, YcbcrRange::kFull, 0.2126, 0.0722},
    {"BT2020Limited", YcbcrMatrix::kBT2020, YcbcrRange::kLimited, 0.2627, 0.0593},
    {"BT2020Full", YcbcrMatrix::kBT2020, YcbcrRange::kFull, 0.2627, 0.0593},
};

// 255 times the exact rule's component, clamped to 0..255 and rounded.
int exact(double v) {
    // Takes a component on a 0..1 scale. Clamping comes before rounding, so -0.1 gives 0 and 1.1
    // gives 255. lround takes halves away from zero: 0.5 becomes 127.5 and then 128.
    v *= 255;
    v = v < 0 ? 0 : v > 255 ? 255 : v;
    return int(lround(v));
}

class RgbRule : public testing::TestWithParam<Colours> {};

// Every triple, every component: within 1 of the exact rule, for Cb, Cr
// pairs in either order.
TEST_P(RgbRule, EveryTripleWithinOneOfTheExactRule) {
    const Colours& m = GetParam();
    const bool limited = m.range == YcbcrRange::kLimited;
    const double kg = 1 - m.kr - m.kb;
    for (const bool crFirst : {false, true}) {
        // crFirst is used twice and must agree: here it selects the coefficients, and below it
        // swaps the two chroma arguments of ycbcrToRgb. Changing one alone would exchange Cb and
        // Cr.
        const quillon::RgbCoefficients c = quillon::rgbCoefficientsFor(m.matrix, m.range, crFirst);
        int worst = 0;
        for (int y = 0; y < 256; ++y) {
            // Limited range maps 16 to 0 and 235 to 1. Values beyond them, such as Y 0 at about
            // -0.073, are kept as they are, since clamping belongs to the final component.
            const double yp = limited ? (y - 16) / 219.0 : y / 255.0;
            for (int cb = 0; cb < 256; ++cb) {
                const double cbp = limited ? (cb - 128) / 224.0 : (cb - 128) / 255.0;
                // Inverts Cb = (B - Y) / (2 * (1 - kb)), a factor of 1.772 for BT.601. Blue does
                // not depend on Cr, so it is worked out outside the inner loop.
                const double b = yp + 2 * (1 - m.kb) * cbp;
                for (int cr = 0; cr < 256; ++cr) {
                    const double crp = limited ? (cr - 128) / 224.0 : (cr - 128) / 255.0;
                    const double r = yp + 2 * (1 - m.kr) * crp;
                    // Solves Y = kr * R + kg * G + kb * B for green. It needs r and b unclamped:
                    // clamping them first would move green whenever either lies outside 0..1.
                    const double g = (yp - m.kr * r - m.kb * b) / kg;
                    const quillon::Rgb got =
                        crFirst ? quillon::ycbcrToRgb(uint8_t(y), uint8_t(cr), uint8_t(cb), c)
                                : quillon::ycbcrToRgb(uint8_t(y), uint8_t(cb), uint8_t(cr), c);
                    const int d[3] = {abs(got.r - exact(r)), abs(got.g - exact(g)),
                                      abs(got.b - exact(b))};
                    for (const int e : d) {
                        if (e > worst) worst = e;
                        if (e > 1) {
                            // FAIL returns from the test, so the first triple that is off ends it
                            // with one message instead of up to 16777216.
                            FAIL() << m.name << (crFirst ? " Cr first" : "") << ": Y " << y
                                   << " Cb " << cb << " Cr " << cr << " off by " << e;
                        }
                    }
                }
            }
        }
        EXPECT_LE(worst, 1) << m.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, RgbRule, testing::ValuesIn(kColours),
                         [](const testing::TestParamInfo<Colours>& i) { return i.param.name; });

// Each layout's bytes for one pixel of distinct components, as GStreamer
// names them: the name gives the bytes in memory, 16-bit words low byte
// first.
TEST(RgbLayouts, BytesInTheOrderTheirNamesGive) {
    const quillon::Rgb px{0xC8, 0x64, 0x1E};  // r, g, b
    // The fields are 25, 25 and 3, which pack to 0xCB23 and are stored as 0x23, 0xCB. The word
    // below has the outer fields exchanged: 0x1B39, stored as 0x39, 0x1B.
    const uint16_t rgb16 = uint16_t((0xC8 >> 3) << 11 | (0x64 >> 2) << 5 | 0x1E >> 3);
    const uint16_t bgr16 = uint16_t((0x1E >> 3) << 11 | (0x64 >> 2) << 5 | 0xC8 >> 3);
    struct Case {
        RgbLayout layout;
        const char* name;
        int bytes;
        uint8_t want[4];
    };
    // Padding and alpha bytes are both expected as 0xFF, so RGBx and RGBA give the same bytes.
    // Entries of want beyond the pixel's size are fillers that are not compared.
    const Case cases[] = {
        {RgbLayout::kRGBx, "RGBx", 4, {0xC8, 0x64, 0x1E, 0xFF}},
        {RgbLayout::kBGRx, "BGRx", 4, {0x1E, 0x64, 0xC8, 0xFF}},
        {RgbLayout::kxRGB, "xRGB", 4, {0xFF, 0xC8, 0x64, 0x1E}},
        {RgbLayout::kxBGR, "xBGR", 4, {0xFF, 0x1E, 0x64, 0xC8}},
        {RgbLayout::kRGBA, "RGBA", 4, {0xC8, 0x64, 0x1E, 0xFF}},
        {RgbLayout::kBGRA, "BGRA", 4, {0x1E, 0x64, 0xC8, 0xFF}},
        {RgbLayout::kARGB, "ARGB", 4, {0xFF, 0xC8, 0x64, 0x1E}},
        {RgbLayout::kABGR, "ABGR", 4, {0xFF, 0x1E, 0x64, 0xC8}},
        {RgbLayout::kRGB, "RGB", 3, {0xC8, 0x64, 0x1E, 0}},
        {RgbLayout::kBGR, "BGR", 3, {0x1E, 0x64, 0xC8, 0}},
        {RgbLayout::kRGB16, "RGB16", 2, {uint8_t(rgb16), uint8_t(rgb16 >> 8), 0, 0}},
        {RgbLayout::kBGR16, "BGR16", 2, {uint8_t(bgr16), uint8_t(bgr16 >> 8), 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quillon::bytesPerPixelOf(c.layout), c.bytes) << c.name;
        // One byte longer than the largest pixel. The 0x5A at the end shows a write past four
        // bytes, and the zeros show a shorter layout writing too far, such as a 0xFF stored after
        // RGB's three bytes.
        uint8_t got[5] = {0, 0, 0, 0, 0x5A};
        quillon::putRgbIn(c.layout, got, px);
        for (int i = 0; i < c.bytes; ++i) EXPECT_EQ(got[i], c.want[i]) << c.name << " byte " << i;
        for (int i = c.bytes; i < 5; ++i)
            EXPECT_EQ(got[i], i == 4 ? 0x5A : 0) << c.name << " wrote byte " << i;
    }
}

}  // namespace
