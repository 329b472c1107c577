// Whole-frame walks on views: the work of every converter, for the exported
// routes (whose adapters work out the views from their records) and for the
// view converters alike. Each walk decides once, from the bytes its whole
// frame writes, whether the frame goes out through the streaming kernels,
// and finishes the streams it started before it returns. A walk converts
// the rows its views give; a band of a frame passes the whole frame's bytes,
// so that every band decides as one call over the frame would.
#ifndef QUILLON_CORE_FRAME_WALKS_H
#define QUILLON_CORE_FRAME_WALKS_H

#include <stddef.h>
#include <stdint.h>

#include "core/tile_walker.h"
#include "frame/frame_view.h"
#include "kernels/kernels.h"
#include "rgb/rgb565_rows.h"

namespace quillon {

using SourceRows = LinearPlane<const uint8_t>;
using DestRows = LinearPlane<uint8_t>;

// Copies dst.rows rows of dst.width bytes; a plane whose rows are back to
// back on both sides is copied as one run.
void copyPlane(const Kernels& k, const SourceRows& src, const DestRows& dst);

// Splits first.rows rows of first.width pairs each: first bytes to `first`,
// second bytes to `second`.
void splitPairsPlane(const Kernels& k, const SourceRows& pairs, const DestRows& first,
                     const DestRows& second);

// Merges pairs.rows rows of first.width samples of `first` and `second` into
// pairs, first[i] leading.
void mergePairsPlane(const Kernels& k, const SourceRows& first, const SourceRows& second,
                     const DestRows& pairs);

// The rows of one tiled plane that a de-tiling moves (see detileRows).
// firstRow counts rows of the picture, which starts at byte originX of row
// originY of the stored plane; the target takes the band at its own rows
// firstRow on, as detileRows places them.
struct DetileJob {
    TiledPlane src;
    int64_t width;
    int64_t firstRow;
    int64_t rows;
    DetileTarget to;
    int64_t originX = 0;
    int64_t originY = 0;
};

// Swaps the two bytes of every pair of dst.rows rows of dst.width bytes.
void swapPairsPlane(const Kernels& k, const SourceRows& src, const DestRows& dst);

// Luma copied, chroma pairs copied with their bytes exchanged (NV12 to NV21
// and back).
void semiPlanarSwapped(const Kernels& k, const SourceRows& luma, const SourceRows& pairs,
                       const DestRows& outLuma, const DestRows& outPairs, int64_t frameBytes);

// De-tiles a luma and a chroma plane.
void detileFrame(const Kernels& k, const DetileJob& luma, const DetileJob& chroma,
                 int64_t frameBytes);

// Luma copied, chroma pairs split into two planes (first bytes to `first`).
void semiPlanarToPlanar(const Kernels& k, const SourceRows& luma, const SourceRows& pairs,
                        const DestRows& outLuma, const DestRows& first, const DestRows& second,
                        int64_t frameBytes);

// Luma copied, two chroma planes merged into pairs (`first` leading).
void planarToSemiPlanar(const Kernels& k, const SourceRows& luma, const SourceRows& first,
                        const SourceRows& second, const DestRows& outLuma, const DestRows& pairs,
                        int64_t frameBytes);

// Every plane copied as it is; planes with no rows are skipped.
void copyFrame(const Kernels& k, const SourceRows* src, const DestRows* dst, int planes,
               int64_t frameBytes);

// RGB565 of luma rows firstRow to firstRow + rows - 1 (firstRow a multiple
// of 32) of a tiled frame, `width` pixels each, tile by tile, with the tiled
// frames' rule. A luma tile row r takes the upper (r even) or lower half of
// chroma tile row r / 2. Pixel row y goes to out + y * pitch. Streams the
// output, with the standard table, where the level writes tiles that way as
// cheaply (streamTiles) and the whole frame writes more than the table's
// RGB565 threshold.
void tilesToRgb565(const Kernels& k, const TiledPlane& luma, const TiledPlane& chroma,
                   int64_t width, int64_t firstRow, int64_t rows, uint8_t* out, ptrdiff_t pitch,
                   const uint8_t* clipTable, int64_t frameBytes);

// tilesToRgb565 for planes in rows of tiles of any shape (firstRow even):
// each piece, as many rows as a tile holds, is de-tiled into buffers of the
// call's own, which the block kernel then converts. The picture starts at byte originX (even) of
// row originY (even) of the stored luma plane; firstRow counts picture rows, and picture row y goes
// to out + y * pitch. Takes the Z order too, for pictures cropped inside it.
void tileGroupsToRgb565(const Kernels& k, const TiledPlane& luma, const TiledPlane& chroma,
                        int64_t width, int64_t firstRow, int64_t rows, uint8_t* out,
                        ptrdiff_t pitch, const uint8_t* clipTable, int64_t frameBytes,
                        int64_t originX = 0, int64_t originY = 0);

// Where an RGB conversion reads its YCbCr: semi-planar rows (pairs in the
// order the coefficients weigh them), planar rows, or tiled planes with the
// picture from byte originX of row originY (both even).
struct YcbcrRows {
    enum Kind { kPairs, kPlanar, kTiled } kind;
    SourceRows luma{}, pairs{}, cb{}, cr{};
    TiledPlane tiledLuma{}, tiledPairs{};
    int64_t originX = 0, originY = 0;
};

// RGB of picture rows firstRow .. firstRow + rows - 1 (firstRow even, a
// multiple of 4 when interlaced), `width` pixels each, in `layout` by the
// coefficients' rule; picture row y goes to out.data + y * out.stride. A
// linear source's rows are given from the band's first row; a tiled one's
// planes whole. Streams the output when the whole frame writes more than
// the RGB565 routes' threshold (rgb565StreamingBytes). Each 2 x 2 block of pixels takes its one
// chroma pair (interlaced: each field's pairs, per YcbcrRows above).
void ycbcrToRgb(const Kernels& k, RgbLayout layout, const RgbCoefficients& c, bool interlaced,
                const YcbcrRows& src, int64_t width, int64_t firstRow, int64_t rows,
                const DestRows& out, int64_t frameBytes);

// The RGB565 rule a linear frame is converted with.
enum class Rgb565Rule {
    kCbCr,  // tiled frames' rule: Cb first, red in bits 15..11
    kCrCb,  // SP128M frames' rule: Cr first, blue in bits 15..11
};

// RGB565 of luma.rows rows of luma.width pixels from semi-planar rows: luma
// row i takes pair row (i + oddFirst) / 2, so that a region starting on an
// odd frame row converts that row alone against the pair row it belongs to.
// out has 2 * luma.width bytes a row. Streams the output, with the standard
// table, when the whole frame writes more than the table's RGB565 threshold.
void semiPlanarToRgb565(const Kernels& k, Rgb565Rule rule, const SourceRows& luma,
                        const SourceRows& pairs, bool oddFirst, const DestRows& out,
                        const uint8_t* clipTable, int64_t frameBytes);

// semiPlanarToRgb565 with the tiled frames' rule from Cr-first pairs (NV21):
// luma.rows rows, a whole number of chroma rows or ending with the picture.
void swappedToRgb565(const Kernels& k, const SourceRows& luma, const SourceRows& pairs,
                     const DestRows& out, const uint8_t* clipTable, int64_t frameBytes);

// RGB565 with the tiled frames' rule of luma.rows rows (a whole number of
// chroma rows, or ending with the picture) from planar chroma: luma row i
// takes chroma row i / 2.
void planarToRgb565(const Kernels& k, const SourceRows& luma, const SourceRows& cb,
                    const SourceRows& cr, const DestRows& out, const uint8_t* clipTable,
                    int64_t frameBytes);

}  // namespace quillon

#endif  // QUILLON_CORE_FRAME_WALKS_H
