// The exported tile and row routines of the RGB565 rule, each an adapter
// that chooses the kernels and calls the walk below.
#include "core/tile_block.h"
#include "quillon.h"
#include "rgb/standard_table.h"

void nv12TileComputeRGB(unsigned char** out, const unsigned char* chroma, const unsigned char* luma,
                        unsigned long count, unsigned long stride, unsigned char* clipTable) {
    // With no pixels nothing but the pointer moves, and the table is not
    // touched.
    if (count > 0) {
        const quillon::Kernels k =
            quillon::forClipTable(quillon::chooseKernels(quillon::kAllLevels), clipTable);
        k.cbCrToRgb565Block(luma, 0, chroma, 0, *out, 0, count, 1, clipTable);
    }
    // The caller passes its picture's row pitch, so *out lands on the next
    // row whatever the count.
    *out += stride;
}

void nv12TileTraverseBlock(unsigned char** out, const unsigned char* luma,
                           const unsigned char* chroma, unsigned long blockWidth,
                           unsigned long blockHeight, unsigned long stride,
                           unsigned char* clipTable) {
    quillon::Kernels k = quillon::chooseKernels(quillon::kAllLevels);
    if (blockWidth > 0 && blockHeight > 0) k = quillon::forClipTable(k, clipTable);
    quillon::traverseTileBlock(k, out, luma, chroma, blockWidth, blockHeight, stride, clipTable);
}

unsigned long nv12TileGetTiledMemBlockNum(unsigned long tileX, unsigned long tileY,
                                          unsigned long tilesPerRow, unsigned long tileRows,
                                          unsigned char*) {
    return quillon::tileNumber(tileX, tileY, tilesPerRow, tileRows);
}
