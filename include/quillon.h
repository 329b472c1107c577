// quillon: one-frame conversions between YCbCr 4:2:0 memory layouts.
//
// Every whole-frame converter takes a source and a destination description by
// value and the clamp table used by the RGB565 routes (ignored, and may be
// null, elsewhere). The caller owns and sizes every buffer; the library keeps
// no state, allocates nothing and may be called from any number of threads at
// once for distinct destinations.
//
// Status: 0 when the frame was converted (a zero-sized frame converts to
// nothing and also returns 0, whatever its buffers); -1 when the request is
// refused, in which case no destination byte is written. A null source or
// destination buffer is refused for a frame of any pixels, and so is a null
// clipTable on the RGB565 routes.
//
// A C (C11) program sees the format codes, the frame record, convert and the
// clamp-table helper; the other functions have C++ linkage and are declared
// for C++ alone.
#ifndef QUILLON_H
#define QUILLON_H

#include <stdint.h>

#if defined(_WIN32)
#define QUILLON_API
#else
#define QUILLON_API __attribute__((visibility("default")))
#endif

// Format codes held in ColorConvertParams::format. The fixed 32-bit type lets a
// caller store any code, including ones that name no layout; C has no enum of
// a fixed type, so there the field is an int32_t and the codes are constants.
#ifdef __cplusplus
enum ColorConvertFormat : int32_t {
#else
enum ColorConvertFormat {
#endif
    RGB565 = 1,    // 16-bit pixels, red in bits 15..11, stored low byte first
    NV12Tile = 2,  // semi-planar, Cb first, in 64 x 32 macro-tiles (Z order)
    SP128M = 3,    // semi-planar, Cb first, 128-byte strides, 32-row luma plane
    SP = 4,        // semi-planar, Cb first, tightly packed
    YUV420P = 5,   // planar: luma, Cb, Cr
    YVU420P = 6,   // planar: luma, Cr, Cb
    YT = 7,        // semi-planar, Cr first, 4096-aligned chroma plane
};

// Description of one frame. Geometry is read through the low 32 bits of each
// field as a signed value, except the crop sizes of the RGB565 converters,
// which are read whole; sizes and their products must stay below 2^31.
typedef struct ColorConvertParams {
    uint64_t width;        // whole picture width in pixels (luma bytes per row)
    uint64_t height;       // whole picture height in rows
    uint64_t cropWidth;    // width of the region converted
    uint64_t cropHeight;   // height of the region converted
    uint64_t cropLeft;     // first column of the region (RGB565 routes only)
    uint64_t cropRight;    // not read
    uint64_t cropTop;      // first row of the region (RGB565 routes only)
    uint64_t cropBottom;   // not read
#ifdef __cplusplus
    ColorConvertFormat format;
#else
    int32_t format;        // a ColorConvertFormat code; the same four bytes as in C++
#endif
    unsigned char* buffer; // first byte of the frame's memory
    uint64_t reserved;     // not read
    int32_t planeAlignment; // power of two: chroma plane offset of packed outputs
} ColorConvertParams;

#ifdef __cplusplus
extern "C" {
#endif
// Converts src into dst by their format codes; returns the converter's status.
QUILLON_API int convert(ColorConvertParams src, ColorConvertParams dst, unsigned char* clipTable);
#ifdef __cplusplus
}
#endif

// The RGB565 routes' clamp table, and the standard one that callers fill.
//
// clipTable points at entry 0 of the caller's table, readable at every index
// from -277 to 534 (812 entries, the pointer 277 in); entry i should hold i
// clamped to 0..255. Entries are used as found, and no other index is read.
//
// The standard table lives in this header alone (nothing is exported for
// it): fill a caller-owned array of kQuillonClipTableEntries bytes and pass
// the pointer returned, which is entry 0, as clipTable.
enum {
    kQuillonClipTableLowest = -277,
    kQuillonClipTableHighest = 534,
    kQuillonClipTableEntries = kQuillonClipTableHighest - kQuillonClipTableLowest + 1
};

// Entry i of the table becomes i clamped to 0..255; returns entry 0.
#ifdef __cplusplus
inline unsigned char* quillonFillClipTable(unsigned char (&table)[kQuillonClipTableEntries]) {
    for (int i = kQuillonClipTableLowest; i <= kQuillonClipTableHighest; ++i) {
        table[i - kQuillonClipTableLowest] =
            static_cast<unsigned char>(i < 0 ? 0 : i > 255 ? 255 : i);
    }
    return table - kQuillonClipTableLowest;
}
#else
// The C form: table holds kQuillonClipTableEntries bytes.
static inline unsigned char* quillonFillClipTable(unsigned char* table) {
    for (int i = kQuillonClipTableLowest; i <= kQuillonClipTableHighest; ++i) {
        table[i - kQuillonClipTableLowest] = (unsigned char)(i < 0 ? 0 : i > 255 ? 255 : i);
    }
    return table - kQuillonClipTableLowest;
}
#endif

#ifdef __cplusplus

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
// nothing written for a negative n, a null pointer it would read or write (with no whole
// pair, none is) or, in interleave, a format other than 5 or 6.

// src's two halves of n / 2 bytes, in the order format 5 or 6 names, to pairs; 5th ignored.
QUILLON_API int interleave(unsigned char* src, unsigned char* dst, int n, int format,
                           int ignored);

// n bytes each of first and second to n pairs, first[i] leading.
QUILLON_API int interleaveByLine(unsigned char* first, unsigned char* second,
                                 unsigned char* dst, int n);

// n bytes of pairs to their n / 2 first bytes in first and n / 2 second bytes in second.
QUILLON_API int deinterleave(unsigned char* src, unsigned char* first, unsigned char* second,
                             int n);

// RGB565 conversions. A pixel is 16 bits, stored low byte first: bits 15..11,
// 10..5 (green) and 4..0. Each two-byte chroma pair serves two adjacent
// pixels of two adjacent rows, the last column and row of an odd size
// included. BT.601 limited range in 8-bit fixed point: Y' = 298 * Y - 4768,
// signed 32-bit sums divided by 256 truncating toward zero, each quotient an
// index into clipTable.
// clipTable is a table as described above.
//
// The two kinds of source assign the chroma bytes differently, on purpose:
// - tiled frames and the row and tile routines (first byte Cb, second Cr):
//   first byte: 517 into bits 4..0 (blue), 100 subtracted in green;
//   second byte: 409 into bits 15..11 (red), 208 subtracted in green.
// - SP128M frames (first byte Cr, second Cb, blue in bits 15..11):
//   first byte: 409 into bits 4..0, 208 subtracted in green;
//   second byte: 517 into bits 15..11, 100 subtracted in green.

// One row of count pixels to *out, which then advances by stride whatever the count.
// A null out, or with pixels a null *out, chroma, luma or clipTable, writes nothing and
// leaves *out where it was.
QUILLON_API void nv12TileComputeRGB(unsigned char** out, const unsigned char* chroma,
                                    const unsigned char* luma, unsigned long count,
                                    unsigned long stride, unsigned char* clipTable);

// Rows of a luma tile and its half chroma tile (rows 64 bytes apart) to rows at *out,
// which then advances by blockHeight strides. A null out, or with pixels a null *out,
// luma, chroma or clipTable, writes nothing and leaves *out where it was.
QUILLON_API void nv12TileTraverseBlock(unsigned char** out, const unsigned char* luma,
                                       const unsigned char* chroma, unsigned long blockWidth,
                                       unsigned long blockHeight, unsigned long stride,
                                       unsigned char* clipTable);

// Stored position of a tile in a tiled plane (at byte 2048 * result); the last argument is unread.
QUILLON_API unsigned long nv12TileGetTiledMemBlockNum(unsigned long tileX, unsigned long tileY,
                                                      unsigned long tilesPerRow,
                                                      unsigned long tileRows, unsigned char*);

// SP128M frames have rows of width rounded up to 128 bytes and a luma plane of
// height rounded up to 32 rows; the region lands at (cropLeft, cropTop) of a
// picture dst.width pixels wide. Refused (-1): an odd src.cropLeft, crop sizes
// that differ between the records, crop sizes of 2^31 or more (read whole,
// not through their low 32 bits), a width or height whose rounding passes
// 2^31, any byte extent or offset that reaches 2^31.

// SP128M region to the same-sized region of an RGB565 picture.
QUILLON_API int convertSP128MtoRGB(ColorConvertParams src, ColorConvertParams dst,
                                   unsigned char* clipTable);

// Tiled frames convert whole into a packed picture, rows 2 * cropWidth bytes
// apart; the tile counts of the crop size place the chroma tiles. Refused
// (-1): a dst.width that is not a multiple of 4, a crop origin other than
// (0, 0) in either record, crop sizes that differ, crop sizes of 2^31 or more
// (read whole), any byte extent or offset that reaches 2^31.

// Tiled cropWidth x cropHeight picture to a packed RGB565 picture, tile by tile.
QUILLON_API int convertNV12Tile(ColorConvertParams src, ColorConvertParams dst,
                                unsigned char* clipTable);

#endif  // __cplusplus

#endif  // QUILLON_H
