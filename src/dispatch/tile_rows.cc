// The exported tile and row routines of the RGB565 rule, each an adapter
// that takes its kernels from the table chosen at load and calls the walk
// below: a tile or a row is too little work to pay for choosing a table.
#include "core/tile_block.h"
#include "quillon.h"
#include "rgb/standard_table.h"

void nv12TileComputeRGB(unsigned char** out, const unsigned char* chroma, const unsigned char* luma,
                        unsigned long count, unsigned long stride, unsigned char* clipTable) {
    if (out == nullptr) return;
    // With no pixels nothing but the pointer moves, and the table is not
    // touched.
    if (count > 0) {
        // Nothing is written, *out included, for a null pointer the row needs.
        if (*out == nullptr || chroma == nullptr || luma == nullptr || clipTable == nullptr) {
            return;
        }
        // A row of 64 pixels costs about as much as choosing and copying a
        // whole table would, so the call takes the one kernel it needs from
        // the table chosen at load, by the same test forClipTable makes.
        const quillon::Kernels& k = quillon::loadedKernels();
        const quillon::Rgb565BlockFn row = quillon::isStandardClampTable(clipTable)
                                               ? k.cbCrToRgb565BlockClamp
                                               : k.cbCrToRgb565Block;
        row(luma, 0, chroma, 0, *out, 0, count, 1, clipTable);
    }
    // The caller passes its picture's row pitch, so *out lands on the next
    // row whatever the count.
    *out += stride;
}

void nv12TileTraverseBlock(unsigned char** out, const unsigned char* luma,
                           const unsigned char* chroma, unsigned long blockWidth,
                           unsigned long blockHeight, unsigned long stride,
                           unsigned char* clipTable) {
    if (out == nullptr) return;
    if (blockWidth == 0 || blockHeight == 0) {
        // Nothing converts, so the table is not read; only *out moves.
        quillon::traverseTileBlock(quillon::loadedKernels(), out, luma, chroma, blockWidth,
                                   blockHeight, stride, clipTable);
        return;
    }
    if (*out == nullptr || luma == nullptr || chroma == nullptr || clipTable == nullptr) return;
    quillon::traverseTileBlock(quillon::forClipTable(quillon::loadedKernels(), clipTable), out,
                               luma, chroma, blockWidth, blockHeight, stride, clipTable);
}

unsigned long nv12TileGetTiledMemBlockNum(unsigned long tileX, unsigned long tileY,
                                          unsigned long tilesPerRow, unsigned long tileRows,
                                          unsigned char*) {
    return quillon::tileNumber(tileX, tileY, tilesPerRow, tileRows);
}
