// The RGB565 family's part of the kernel table, and how a set of levels
// fills it.
#ifndef QUILLON_RGB_RGB565_KERNEL_TABLE_H
#define QUILLON_RGB_RGB565_KERNEL_TABLE_H

#include "cpu/levels.h"
#include "cpu/stream_fence.h"
#include "rgb/rgb565_rows.h"

namespace quillon {

struct Rgb565Kernels {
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
    // Runs of tiles of the tiled rule: through any table, for the standard
    // table, and streamed. Where a level has no run kernel of its own, its
    // block kernels are called once a block.
    Rgb565BlockRunFn cbCrToRgb565BlockRun;
    Rgb565BlockRunFn cbCrToRgb565BlockRunClamp;
    Rgb565BlockRunFn cbCrToRgb565BlockRunClampStream;
    // Whether the tile walk converts through the run kernels, through any
    // table and for the standard one (forClipTable picks between them).
    // Where they only loop over the block kernels the walk calls those
    // itself: through the run, NEON counted 3.23 instructions a pixel for
    // tiled 1920 x 1080 against 3.18. AVX-512 and AVX2 gain by their standard
    // runs, which spread the requests for the tiles ahead over the rows:
    // tiled against linear RGB565, AVX2's run of whole tiles measured 1.00 to
    // 1.04 at 1920 x 1080 and 3840 x 2160, warm and cold, where one call a
    // tile measured 1.08 to 1.15. AVX2's run through any table fills its
    // field tables once for the run instead of once a tile. SSE2 was not
    // measured and keeps one call a tile.
    bool rgb565RunsTiles;
    bool rgb565RunsTilesClamp;
    // Whether a frame written a tile at a time (128 bytes to each of 32
    // rows) gains by streaming. The x86 levels write those lines as cheaply
    // either way; NEON has no interleaving non-temporal store, so its
    // streaming kernel zips every 16 pixels first, 3.40 instructions a
    // pixel for tiled 1920 x 1080 against 3.18, for a gain no Arm
    // measurement here can show.
    bool streamTiles;
};

// As initRepackKernels: the scalar kernels, then each level in `levels`,
// with `fence` set wherever a streaming kernel goes in.
constexpr void initRgb565Kernels(Rgb565Kernels& k, FinishStreamsFn& fence, unsigned levels) {
    k.cbCrToRgb565Block = cbCrToRgb565Block_scalar;
    k.crCbToBgr565Block = crCbToBgr565Block_scalar;
    k.cbCrToRgb565BlockClamp = cbCrToRgb565Block_scalar;
    k.crCbToBgr565BlockClamp = crCbToBgr565Block_scalar;
    k.cbCrToRgb565BlockClampStream = cbCrToRgb565Block_scalar;
    k.crCbToBgr565BlockClampStream = crCbToBgr565Block_scalar;
    k.cbCrToRgb565BlockRun = cbCrToRgb565BlockRun_scalar;
    k.cbCrToRgb565BlockRunClamp = cbCrToRgb565BlockRun_scalar;
    k.cbCrToRgb565BlockRunClampStream = cbCrToRgb565BlockRun_scalar;
    k.streamTiles = false;
    k.rgb565RunsTiles = false;
    k.rgb565RunsTilesClamp = false;
#if defined(__aarch64__)
    if (levels & kLevelNeon) {
        k.cbCrToRgb565Block = cbCrToRgb565Block_neon;
        k.crCbToBgr565Block = crCbToBgr565Block_neon;
        k.cbCrToRgb565BlockClamp = cbCrToRgb565BlockClamp_neon;
        k.crCbToBgr565BlockClamp = crCbToBgr565BlockClamp_neon;
        // No fence after STNP for ordinary ordering: see initRepackKernels.
        k.cbCrToRgb565BlockClampStream = cbCrToRgb565BlockClampStream_neon;
        k.crCbToBgr565BlockClampStream = crCbToBgr565BlockClampStream_neon;
        k.cbCrToRgb565BlockRun = blockRunByBlocks<cbCrToRgb565Block_neon>;
        k.cbCrToRgb565BlockRunClamp = blockRunByBlocks<cbCrToRgb565BlockClamp_neon>;
        k.cbCrToRgb565BlockRunClampStream = blockRunByBlocks<cbCrToRgb565BlockClampStream_neon>;
        fence = finishStreams_scalar;
    }
#elif defined(__x86_64__)
    if (levels & kLevelSse2) {
        k.cbCrToRgb565Block = cbCrToRgb565Block_sse2;
        k.crCbToBgr565Block = crCbToBgr565Block_sse2;
        k.cbCrToRgb565BlockClamp = cbCrToRgb565BlockClamp_sse2;
        k.crCbToBgr565BlockClamp = crCbToBgr565BlockClamp_sse2;
        k.cbCrToRgb565BlockClampStream = cbCrToRgb565BlockClampStream_sse2;
        k.crCbToBgr565BlockClampStream = crCbToBgr565BlockClampStream_sse2;
        k.cbCrToRgb565BlockRun = blockRunByBlocks<cbCrToRgb565Block_sse2>;
        k.cbCrToRgb565BlockRunClamp = blockRunByBlocks<cbCrToRgb565BlockClamp_sse2>;
        k.cbCrToRgb565BlockRunClampStream =
            blockRunByBlocks<cbCrToRgb565BlockClampStream_sse2>;
        k.streamTiles = true;
        fence = finishStreams_sse2;
    }
    if (levels & kLevelAvx2) {
        k.cbCrToRgb565Block = cbCrToRgb565Block_avx2;
        k.crCbToBgr565Block = crCbToBgr565Block_avx2;
        k.cbCrToRgb565BlockClamp = cbCrToRgb565BlockClamp_avx2;
        k.crCbToBgr565BlockClamp = crCbToBgr565BlockClamp_avx2;
        k.cbCrToRgb565BlockClampStream = cbCrToRgb565BlockClampStream_avx2;
        k.crCbToBgr565BlockClampStream = crCbToBgr565BlockClampStream_avx2;
        k.cbCrToRgb565BlockRun = cbCrToRgb565BlockRun_avx2;
        k.cbCrToRgb565BlockRunClamp = cbCrToRgb565BlockRunClamp_avx2;
        k.cbCrToRgb565BlockRunClampStream = cbCrToRgb565BlockRunClampStream_avx2;
        k.streamTiles = true;
        k.rgb565RunsTiles = true;
        k.rgb565RunsTilesClamp = true;
        fence = finishStreams_sse2;
    }
    if (levels & kLevelAvx512) {
        k.cbCrToRgb565Block = cbCrToRgb565Block_avx512;
        k.crCbToBgr565Block = crCbToBgr565Block_avx512;
        k.cbCrToRgb565BlockClamp = cbCrToRgb565BlockClamp_avx512;
        k.crCbToBgr565BlockClamp = crCbToBgr565BlockClamp_avx512;
        k.cbCrToRgb565BlockClampStream = cbCrToRgb565BlockClampStream_avx512;
        k.crCbToBgr565BlockClampStream = crCbToBgr565BlockClampStream_avx512;
        k.cbCrToRgb565BlockRun = blockRunByBlocks<cbCrToRgb565Block_avx512>;
        k.cbCrToRgb565BlockRunClamp = cbCrToRgb565BlockRunClamp_avx512;
        k.cbCrToRgb565BlockRunClampStream = cbCrToRgb565BlockRunClampStream_avx512;
        k.streamTiles = true;
        k.rgb565RunsTiles = true;
        k.rgb565RunsTilesClamp = true;
        fence = finishStreams_sse2;
    }
#endif
    (void)fence;
    (void)levels;
}

}  // namespace quillon

#endif  // QUILLON_RGB_RGB565_KERNEL_TABLE_H
