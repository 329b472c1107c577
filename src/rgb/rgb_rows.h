// RGB rows in the stream's own colours: YCbCr of BT.601, BT.709 or BT.2020,
// limited or full range, to 8-bit RGB in the byte orders displays and
// applications take, and to 16-bit RGB.
//
// The rule, in integers, for Y, Cb and Cr of 0..255 and each component c of
// R, G and B:
//   Yq = (Y * 257 * yGain) >> 16
//   Cq = (cb[c] * Cb + cr[c] * Cr + bias[c]) >> 7
//   c  = clamp((Yq + Cq) >> 6, 0, 255)
// Yq and Cq are the luma and chroma parts in units of 1/64, yGain and the
// coefficients of rgbCoefficientsFor below. The gains are those of the
// exact rule: with Kr, Kb of the matrix, Y' = (Y - 16) / 219 and C' =
// (C - 128) / 224 (limited) or Y' = Y / 255 and C' = (C - 128) / 255 (full),
// R = Y' + 2 (1 - Kr) Cr', B = Y' + 2 (1 - Kb) Cb', G = (Y' - Kr R - Kb B) /
// (1 - Kr - Kb), each 255 times that, clamped and rounded. Truncating both
// parts and quantising the gains moves no value by more than 0.05, so every
// component lies within 1 of the exact rule's, and the forms are chosen so
// that vector kernels compute them exactly: Y * 257 is a byte repeated, the
// chroma products and their sum fit 32-bit lanes of 16-bit multiplies, and
// Yq + Cq fits a 16-bit lane (a sum past 32767 may saturate there: it
// clamps to 255 either way).
//
// 16-bit RGB keeps the top 5, 6 and 5 bits of the 8-bit components, as
// GStreamer packs RGB16.
#ifndef QUILLON_RGB_RGB_ROWS_H
#define QUILLON_RGB_RGB_ROWS_H

#include <stddef.h>
#include <stdint.h>

#include "frame/frame_view.h"

namespace quillon {

// Byte orders of the outputs, by GStreamer's names: RGBx holds R, G, B and
// a byte of 255 in that order in memory; RGB16 and BGR16 are 16-bit words,
// low byte first, with red (RGB16) or blue (BGR16) in bits 15..11.
enum class RgbLayout : int32_t {
    kRGBx = 0,
    kBGRx,
    kxRGB,
    kxBGR,
    kRGBA,
    kBGRA,
    kARGB,
    kABGR,
    kRGB,
    kBGR,
    kRGB16,
    kBGR16,
};
constexpr int kRgbLayouts = 12;

constexpr int bytesPerPixelOf(RgbLayout l) {
    return l == RgbLayout::kRGB || l == RgbLayout::kBGR       ? 3
           : l == RgbLayout::kRGB16 || l == RgbLayout::kBGR16 ? 2
                                                              : 4;
}

// The rule's integers for one matrix and range: index 0, 1, 2 for R, G, B.
// `cb` and `cr` weigh each pair's first and second byte, so that Cr-first
// pairs (NV21) take the same kernels with the two exchanged.
struct RgbCoefficients {
    int32_t yGain;
    int32_t cb[3];
    int32_t cr[3];
    int32_t bias[3];
};

namespace rgbrule {

// Round half away from zero, in a constant expression.
constexpr int32_t roundToInt(double v) { return static_cast<int32_t>(v < 0 ? v - 0.5 : v + 0.5); }

}  // namespace rgbrule

constexpr RgbCoefficients rgbCoefficientsFor(YcbcrMatrix m, YcbcrRange r, bool crFirst = false) {
    const double kr = m == YcbcrMatrix::kBT709    ? 0.2126
                      : m == YcbcrMatrix::kBT2020 ? 0.2627
                                                  : 0.299;
    const double kb = m == YcbcrMatrix::kBT709    ? 0.0722
                      : m == YcbcrMatrix::kBT2020 ? 0.0593
                                                  : 0.114;
    const double kg = 1 - kr - kb;
    const bool limited = r == YcbcrRange::kLimited;
    const double yGain = limited ? 255.0 / 219 : 1.0;
    const double yOffset = limited ? 16 : 0;
    const double cGain = limited ? 255.0 / 224 : 1.0;
    // Per unit of Cb or Cr - 128, each component's chroma gain.
    const double byCb[3] = {0, -cGain * 2 * (1 - kb) * kb / kg, cGain * 2 * (1 - kb)};
    const double byCr[3] = {cGain * 2 * (1 - kr), -cGain * 2 * (1 - kr) * kr / kg, 0};
    RgbCoefficients c{};
    // Yq = Y * 257 * yGain / 2^16 is 64 * gain * Y.
    c.yGain = rgbrule::roundToInt(64 * yGain * 65536 / 257);
    for (int i = 0; i < 3; ++i) {
        // Units of 1/8192 before the shift by 7: the chroma parts in 1/64.
        const int32_t kCb = rgbrule::roundToInt(byCb[i] * 64 * 128);
        const int32_t kCr = rgbrule::roundToInt(byCr[i] * 64 * 128);
        c.cb[i] = crFirst ? kCr : kCb;
        c.cr[i] = crFirst ? kCb : kCr;
        // The chroma's 128 and the luma's offset come off here; 32 / 64 rounds
        // the final shift and 64 / 128 this one's.
        c.bias[i] =
            -128 * (kCb + kCr) + rgbrule::roundToInt(-64 * yGain * yOffset * 128) + 32 * 128 + 64;
    }
    return c;
}

// Converts `rows` rows of `count` pixels: row i takes luma + i * lumaStride
// and the pairs at pairs + (i / 2) * pairsStride (rows 2k and 2k + 1 share a
// chroma row, each pair serving two pixels, the last of an odd count alone)
// and goes to dst + i * dstStride, in the kernel's layout.
using RgbBlockFn = void (*)(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,
                            ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t count,
                            size_t rows, const RgbCoefficients& c);

// One template per level over the layout, instantiated for every layout in
// its file.
#define QUILLON_DECLARE_RGB_BLOCK(name)                                                            \
    template <RgbLayout kLayout>                                                                   \
    void name(const uint8_t* luma, ptrdiff_t lumaStride, const uint8_t* pairs,                     \
              ptrdiff_t pairsStride, uint8_t* dst, ptrdiff_t dstStride, size_t count, size_t rows, \
              const RgbCoefficients& c)

QUILLON_DECLARE_RGB_BLOCK(ycbcrToRgbBlock_scalar);
QUILLON_DECLARE_RGB_BLOCK(ycbcrToRgbBlock_sse2);
QUILLON_DECLARE_RGB_BLOCK(ycbcrToRgbBlock_avx2);
QUILLON_DECLARE_RGB_BLOCK(ycbcrToRgbBlock_avx512);
QUILLON_DECLARE_RGB_BLOCK(ycbcrToRgbBlock_neon);
QUILLON_DECLARE_RGB_BLOCK(ycbcrToRgbBlockStream_avx2);
QUILLON_DECLARE_RGB_BLOCK(ycbcrToRgbBlockStream_avx512);
QUILLON_DECLARE_RGB_BLOCK(ycbcrToRgbBlockStream_neon);

#define QUILLON_FILL_RGB_BLOCKS(table, name)   \
    do {                                       \
        (table)[0] = name<RgbLayout::kRGBx>;   \
        (table)[1] = name<RgbLayout::kBGRx>;   \
        (table)[2] = name<RgbLayout::kxRGB>;   \
        (table)[3] = name<RgbLayout::kxBGR>;   \
        (table)[4] = name<RgbLayout::kRGBA>;   \
        (table)[5] = name<RgbLayout::kBGRA>;   \
        (table)[6] = name<RgbLayout::kARGB>;   \
        (table)[7] = name<RgbLayout::kABGR>;   \
        (table)[8] = name<RgbLayout::kRGB>;    \
        (table)[9] = name<RgbLayout::kBGR>;    \
        (table)[10] = name<RgbLayout::kRGB16>; \
        (table)[11] = name<RgbLayout::kBGR16>; \
    } while (0)

#define QUILLON_RGB_BLOCK_ARGS                                                                 \
    const uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t, uint8_t*, ptrdiff_t, size_t, size_t, \
        const RgbCoefficients&
#define QUILLON_INSTANTIATE_RGB_BLOCKS(name)                       \
    template void name<RgbLayout::kRGBx>(QUILLON_RGB_BLOCK_ARGS);  \
    template void name<RgbLayout::kBGRx>(QUILLON_RGB_BLOCK_ARGS);  \
    template void name<RgbLayout::kxRGB>(QUILLON_RGB_BLOCK_ARGS);  \
    template void name<RgbLayout::kxBGR>(QUILLON_RGB_BLOCK_ARGS);  \
    template void name<RgbLayout::kRGBA>(QUILLON_RGB_BLOCK_ARGS);  \
    template void name<RgbLayout::kBGRA>(QUILLON_RGB_BLOCK_ARGS);  \
    template void name<RgbLayout::kARGB>(QUILLON_RGB_BLOCK_ARGS);  \
    template void name<RgbLayout::kABGR>(QUILLON_RGB_BLOCK_ARGS);  \
    template void name<RgbLayout::kRGB>(QUILLON_RGB_BLOCK_ARGS);   \
    template void name<RgbLayout::kBGR>(QUILLON_RGB_BLOCK_ARGS);   \
    template void name<RgbLayout::kRGB16>(QUILLON_RGB_BLOCK_ARGS); \
    template void name<RgbLayout::kBGR16>(QUILLON_RGB_BLOCK_ARGS)

// The rule for one pixel: its R, G and B.
struct Rgb {
    uint8_t r, g, b;
};
inline Rgb ycbcrToRgb(uint8_t y, uint8_t cb, uint8_t cr, const RgbCoefficients& c) {
    const int32_t yq = (int32_t{y} * 257 * c.yGain) >> 16;
    uint8_t out[3];
    for (int i = 0; i < 3; ++i) {
        const int32_t cq = (c.cb[i] * cb + c.cr[i] * cr + c.bias[i]) >> 7;
        const int32_t v = (yq + cq) >> 6;
        out[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    return {out[0], out[1], out[2]};
}

// Writes one pixel in a layout.
template <RgbLayout kLayout>
inline void putRgb(uint8_t* p, Rgb px) {
    constexpr uint8_t kOpaque = 255;
    switch (kLayout) {
        case RgbLayout::kRGBx:
        case RgbLayout::kRGBA:
            p[0] = px.r;
            p[1] = px.g;
            p[2] = px.b;
            p[3] = kOpaque;
            break;
        case RgbLayout::kBGRx:
        case RgbLayout::kBGRA:
            p[0] = px.b;
            p[1] = px.g;
            p[2] = px.r;
            p[3] = kOpaque;
            break;
        case RgbLayout::kxRGB:
        case RgbLayout::kARGB:
            p[0] = kOpaque;
            p[1] = px.r;
            p[2] = px.g;
            p[3] = px.b;
            break;
        case RgbLayout::kxBGR:
        case RgbLayout::kABGR:
            p[0] = kOpaque;
            p[1] = px.b;
            p[2] = px.g;
            p[3] = px.r;
            break;
        case RgbLayout::kRGB:
            p[0] = px.r;
            p[1] = px.g;
            p[2] = px.b;
            break;
        case RgbLayout::kBGR:
            p[0] = px.b;
            p[1] = px.g;
            p[2] = px.r;
            break;
        case RgbLayout::kRGB16:
        case RgbLayout::kBGR16: {
            const uint8_t high = kLayout == RgbLayout::kRGB16 ? px.r : px.b;
            const uint8_t low = kLayout == RgbLayout::kRGB16 ? px.b : px.r;
            const uint16_t w =
                static_cast<uint16_t>((high >> 3) << 11 | (px.g >> 2) << 5 | low >> 3);
            p[0] = static_cast<uint8_t>(w);
            p[1] = static_cast<uint8_t>(w >> 8);
            break;
        }
    }
}

// putRgb for a layout known only when the program runs, for code that
// writes frames by the rule a pixel at a time (tests, tools).
inline void putRgbIn(RgbLayout l, uint8_t* p, Rgb px) {
    using Put = void (*)(uint8_t*, Rgb);
    static constexpr Put kPut[kRgbLayouts] = {
        putRgb<RgbLayout::kRGBx>, putRgb<RgbLayout::kBGRx>,  putRgb<RgbLayout::kxRGB>,
        putRgb<RgbLayout::kxBGR>, putRgb<RgbLayout::kRGBA>,  putRgb<RgbLayout::kBGRA>,
        putRgb<RgbLayout::kARGB>, putRgb<RgbLayout::kABGR>,  putRgb<RgbLayout::kRGB>,
        putRgb<RgbLayout::kBGR>,  putRgb<RgbLayout::kRGB16>, putRgb<RgbLayout::kBGR16>};
    kPut[static_cast<int>(l)](p, px);
}

}  // namespace quillon

#endif  // QUILLON_RGB_RGB_ROWS_H
