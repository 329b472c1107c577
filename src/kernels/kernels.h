// The kernel table: the one place that decides which version of each row and
// tile kernel a call uses on this machine.
#ifndef QUILLON_KERNELS_KERNELS_H
#define QUILLON_KERNELS_KERNELS_H

#include "repack/chroma_rows.h"
#include "repack/row_copy.h"
#include "tile/tile_kernels.h"
#include "rgb/rgb565_rows.h"

namespace quillon {

// Instruction-set levels a caller of chooseKernels may allow. The scalar
// kernels need no bit: they are always there and fill the table first.
enum KernelLevel : unsigned {
    kLevelSse2 = 1u << 0,
    kLevelAvx2 = 1u << 1,
    kLevelNeon = 1u << 2,
    // AVX-512 with the byte and word (BW) and byte permute (VBMI) sets.
    kLevelAvx512 = 1u << 3,
};
constexpr unsigned kScalarOnly = 0;
constexpr unsigned kAllLevels = ~0u;

struct Kernels {
    CopyRowFn copyRow;
    SplitPairsRowFn splitPairsRow;
    MergePairsRowFn mergePairsRow;
    CopyTileFn copyTile;
    SplitTileFn splitTile;
    // RGB565 rows through any table, looking every component up.
    Rgb565BlockFn cbCrToRgb565Block;
    Rgb565BlockFn crCbToBgr565Block;
    // The same for the standard clamp table only, which a vector kernel may
    // compute instead of reading (see forClipTable).
    Rgb565BlockFn cbCrToRgb565BlockClamp;
    Rgb565BlockFn crCbToBgr565BlockClamp;
    // The standard table's kernels for pictures larger than the caches.
    Rgb565BlockFn cbCrToRgb565BlockClampStream;
    Rgb565BlockFn crCbToBgr565BlockClampStream;
};

// The levels built into this library that the processor it runs on has.
unsigned availableLevels();

// Fills the table with the scalar kernels, then lets each allowed level that
// is built and present on this processor replace the ones it has. The library
// keeps no state, so every exported call asks once and passes the table down.
Kernels chooseKernels(unsigned allowedLevels);

}  // namespace quillon

#endif  // QUILLON_KERNELS_KERNELS_H
