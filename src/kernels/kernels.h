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
    // The same moves with non-temporal stores, for frames that do not stay in
    // the caches: a store then neither reads the destination line in first
    // nor pushes the source out. A level without them keeps the ordinary
    // kernels here. De-tiled planes stream through copyTileLines, which
    // writes whole lines across neighbouring tiles. A converter that used
    // them calls finishStreams before it returns, so that its stores are
    // ordered before the caller's.
    CopyRowFn copyRowStream;
    SplitPairsRowFn splitPairsRowStream;
    MergePairsRowFn mergePairsRowStream;
    CopyTileLinesFn copyTileLines;
    SplitTileFn splitTileStream;
    FinishStreamsFn finishStreams;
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

// chooseKernels(kAllLevels), chosen once while the library is loaded, before
// any call can run, and only read afterwards. For the row primitives, whose
// rows can be short enough that filling the whole table would cost more than
// the row.
const Kernels& loadedKernels();

// From this many bytes written by one call, a frame is taken not to stay in
// the caches and the converters write it through the streaming kernels. A
// 1920 x 1080 frame (3 MiB) stays below, as it does in the caches of a
// desktop processor, where ordinary stores measure faster when the frame is
// reused; 3840 x 2160 (12 MiB) is above.
constexpr int64_t kStreamingBytes = int64_t{8} << 20;

// `k` with its streaming kernels in place of the ordinary ones that share
// their form, so that a converter hands it down unchanged.
inline Kernels streaming(const Kernels& k) {
    Kernels s = k;
    s.copyRow = k.copyRowStream;
    s.splitPairsRow = k.splitPairsRowStream;
    s.mergePairsRow = k.mergePairsRowStream;
    s.splitTile = k.splitTileStream;
    return s;
}

}  // namespace quillon

#endif  // QUILLON_KERNELS_KERNELS_H
