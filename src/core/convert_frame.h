// Whole frames given as views, converted between the layouts of FrameFormat.
// This is how programs built on the library's objects (the GStreamer element,
// quillon-convert) convert frames whose planes their own buffers place; the
// exported functions work out their planes from their records and reach the
// same walks below.
//
// Served pairs:
// - every tiled layout (kNV12Tiled and the rows of tiles, kNV12_16L32S to
//   kNV12_16L16) to kNV12, kNV21, kI420, kYV12 and kRGB565;
// - kNV12, kNV21, kI420 and kYV12 to each of kNV12, kNV21, kI420, kYV12 and
//   kRGB565.
// - every YCbCr layout above to the RGB formats kRGBx to kBGR16, in the
//   source's matrix and range (rgb/rgb_rows.h gives the rule), its fields
//   apart when it is interlaced.
// YCbCr to YCbCr moves samples unchanged. RGB565 follows the tiled frames'
// rule (see quillon.h): Cb is each chroma pair's Cb, red goes into bits
// 15..11, BT.601 limited range in 8-bit fixed point through the caller's
// clamp table, each chroma sample serving 2 x 2 pixels, the last column and
// row of an odd size included.
//
// Every call either converts and returns kDone, or returns kRefused having
// written nothing. The source is never written; no plane of the destination
// may overlap a plane of the source. Nothing is allocated and nothing is kept
// between calls, so calls on distinct destinations, or on distinct bands of
// one destination, may run at once.
#ifndef QUILLON_CORE_CONVERT_FRAME_H
#define QUILLON_CORE_CONVERT_FRAME_H

#include <stdint.h>

#include "frame/frame_view.h"
#include "frame/geometry.h"
#include "kernels/kernels.h"

namespace quillon {

// Converts the whole of src into dst with the kernels chosen at load.
//
// Refused (kRefused, nothing written):
// - a pair that is not served, or frames whose sizes differ;
// - a negative size; a zero size converts nothing and returns kDone;
// - an origin (x, y) of either frame that is negative or odd, or planes that
//   do not hold the picture from there;
// - a linear plane with a null pointer or a stride below its row's bytes
//   (width for luma, the chroma samples for planar chroma, twice the chroma
//   pairs for semi-planar chroma and for RGB565 pixels);
// - a tiled plane with a null pointer, a non-positive tile count, an odd
//   tilesPerRow in the Z order, or tile counts whose tiles do not cover the
//   plane's rows and bytes;
// - a stride of 2^31 or more, or a plane whose bytes from its first to its
//   last (or whose stored tiles) reach 2^31;
// - an RGB565 destination without a clamp table;
// - an RGB destination from a source whose matrix or range is none of the
//   enumerations';
// - an RGB destination from an interlaced source whose y is not a multiple
//   of 4, where each row would take the other field's chroma.
//
// clipTable is read only for an RGB565 destination: entry 0 of a table
// readable from -277 to 534 (quillonFillClipTable in quillon.h fills the
// standard clamp).
int convertFrame(const SourceFrame& src, const DestFrame& dst, const uint8_t* clipTable);

// The multiple of luma rows a band of a frame in this source layout starts
// on: 64 (a pair of tile rows) for kNV12Tiled, the luma tiles' height for
// the rows of tiles, 2 (a chroma row) for the linear layouts.
int32_t bandRowsOf(FrameFormat source);
// The same for a conversion to an RGB format, where an interlaced source's
// bands start on groups of four rows.
int32_t bandRowsOf(FrameFormat source, bool interlacedToRgb);

// Converts only luma rows firstRow to firstRow + rows - 1 of the picture, and
// the chroma rows that serve them, into the same rows of dst, exactly the
// bytes a whole-frame call writes there. Bands that cover the picture, each
// converted by its own call, on any threads and in any order, give the same
// frame as one convertFrame.
//
// firstRow counts picture rows, from the source's y. Refused besides the
// whole frame's reasons: a negative firstRow or rows, a band reaching past
// the picture, a band that starts (other than at the picture's first row)
// or ends (other than at its last) where src.y + the row is not a multiple
// of bandRowsOf(src.format). A band of no rows converts nothing.
int convertFrameBand(const SourceFrame& src, const DestFrame& dst, const uint8_t* clipTable,
                     int32_t firstRow, int32_t rows);

// convertFrameBand with the kernels of `k`, so that tests and benchmarks can
// run every kernel level.
int convertFrameBandWith(const Kernels& k, const SourceFrame& src, const DestFrame& dst,
                         const uint8_t* clipTable, int32_t firstRow, int32_t rows);

}  // namespace quillon

#endif  // QUILLON_CORE_CONVERT_FRAME_H
