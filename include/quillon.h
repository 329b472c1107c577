// quillon: one-frame conversions between YCbCr 4:2:0 memory layouts.
//
// Every whole-frame converter takes a source and a destination description by
// value and the clamp table used by the RGB565 routes (ignored, and may be
// null, elsewhere). The caller owns and sizes every buffer; the library keeps
// no state, allocates nothing and may be called from any number of threads at
// once for distinct destinations.
//
// Status: 0 when the frame was converted (a zero-sized frame converts to
// nothing and also returns 0); -1 when the request is refused, in which case
// no destination byte is written.
#ifndef QUILLON_H
#define QUILLON_H

#include <stdint.h>

#if defined(_WIN32)
#define QUILLON_API
#else
#define QUILLON_API __attribute__((visibility("default")))
#endif

// Format codes held in ColorConvertParams::format. The fixed 32-bit type lets a
// caller store any code, including ones that name no layout.
enum ColorConvertFormat : int32_t {
    RGB565 = 1,    // 16-bit pixels, red in bits 15..11, stored low byte first
    NV12Tile = 2,  // semi-planar, Cb first, in 64 x 32 macro-tiles (Z order)
    SP128M = 3,    // semi-planar, Cb first, 128-byte strides, 32-row luma plane
    SP = 4,        // semi-planar, Cb first, tightly packed
    YUV420P = 5,   // planar: luma, Cb, Cr
    YVU420P = 6,   // planar: luma, Cr, Cb
    YT = 7,        // semi-planar, Cr first, 4096-aligned chroma plane
};

// Description of one frame. Geometry is read through the low 32 bits of each
// field as a signed value; sizes and their products must stay below 2^31.
struct ColorConvertParams {
    uint64_t width;        // whole picture width in pixels (luma bytes per row)
    uint64_t height;       // whole picture height in rows
    uint64_t cropWidth;    // width of the region converted
    uint64_t cropHeight;   // height of the region converted
    uint64_t cropLeft;     // first column of the region (RGB565 routes only)
    uint64_t cropRight;    // not read
    uint64_t cropTop;      // first row of the region (RGB565 routes only)
    uint64_t cropBottom;   // not read
    ColorConvertFormat format;
    unsigned char* buffer; // first byte of the frame's memory
    uint64_t reserved;     // not read
    int32_t planeAlignment; // power of two: chroma plane offset of packed outputs
};

// Converts src into dst by their format codes; returns the converter's status.
extern "C" QUILLON_API int convert(ColorConvertParams src, ColorConvertParams dst,
                                   unsigned char* clipTable);

// YUV420P or YVU420P (tightly packed) to SP with the chroma plane at
// cropWidth x cropHeight rounded up to dst.planeAlignment.
QUILLON_API int convertPtoSP(ColorConvertParams src, ColorConvertParams dst,
                             unsigned char* clipTable);

// YUV420P or YVU420P to SP128M of the top-left crop, every margin and pad row zero.
QUILLON_API int convertPtoSP128M(ColorConvertParams src, ColorConvertParams dst,
                                 unsigned char* clipTable);

// SP128M of the crop size to the top-left of a dst.width x dst.height YUV420P or YVU420P.
QUILLON_API int convertSP128MtoP(ColorConvertParams src, ColorConvertParams dst,
                                 unsigned char* clipTable);

// YT to packed YUV420P of the top-left crop, Cb at the luma size aligned to planeAlignment.
QUILLON_API int convertYTtoP(ColorConvertParams src, ColorConvertParams dst,
                             unsigned char* clipTable);

// Chroma row primitives. A pair is two bytes, Cb then Cr for the planar codes; no pointer
// needs alignment and no destination may overlap a source. Each returns 0, or -1 with
// nothing written for a negative n or, in interleave, a format other than 5 or 6.

// src's two halves of n / 2 bytes, in the order format 5 or 6 names, to pairs; 5th ignored.
QUILLON_API int interleave(unsigned char* src, unsigned char* dst, int n, int format,
                           int ignored);

// n bytes each of first and second to n pairs, first[i] leading.
QUILLON_API int interleaveByLine(unsigned char* first, unsigned char* second,
                                 unsigned char* dst, int n);

// n bytes of pairs to their n / 2 first bytes in first and n / 2 second bytes in second.
QUILLON_API int deinterleave(unsigned char* src, unsigned char* first, unsigned char* second,
                             int n);

#endif  // QUILLON_H
