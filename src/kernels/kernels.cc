#include "kernels/kernels.h"

namespace quillon {

unsigned availableLevels() {
#if defined(__aarch64__)
    // Advanced SIMD is part of every AArch64 core.
    return kLevelNeon;
#elif defined(__x86_64__)
    // SSE2 is part of x86-64. The AVX2 test reads the processor features
    // that the compiler's runtime gathered once when the program started (a
    // load and a bit test), so asking on every call costs next to nothing.
    // The AVX-512 test also covers the operating system: the runtime sets
    // these features only when the processor's extended state, the mask and
    // the upper vector registers among it, is saved across context switches.
    const bool avx512 = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    return kLevelSse2 | (__builtin_cpu_supports("avx2") ? kLevelAvx2 : 0u) |
           (avx512 ? kLevelAvx512 : 0u);
#else
    return 0;
#endif
}

Kernels chooseKernels(unsigned allowedLevels) {
    const unsigned levels = allowedLevels & availableLevels();
    Kernels k;
    k.copyRow = copyRow_scalar;
    k.splitPairsRow = splitPairsRow_scalar;
    k.mergePairsRow = mergePairsRow_scalar;
    k.cbCrToRgb565Block = cbCrToRgb565Block_scalar;
    k.crCbToBgr565Block = crCbToBgr565Block_scalar;
    k.cbCrToRgb565BlockClamp = cbCrToRgb565Block_scalar;
    k.crCbToBgr565BlockClamp = crCbToBgr565Block_scalar;
    k.cbCrToRgb565BlockClampStream = cbCrToRgb565Block_scalar;
    k.crCbToBgr565BlockClampStream = crCbToBgr565Block_scalar;
    k.copyTile = copyTile_scalar;
    k.splitTile = splitTile_scalar;
    k.copyRowStream = copyRow_scalar;
    k.splitPairsRowStream = splitPairsRow_scalar;
    k.mergePairsRowStream = mergePairsRow_scalar;
    k.copyTileLines = copyTileLines_scalar;
    k.splitTileStream = splitTile_scalar;
    k.finishStreams = finishStreams_scalar;
#if defined(__aarch64__)
    if (levels & kLevelNeon) {
        k.copyRow = copyRow_neon;
        k.splitPairsRow = splitPairsRow_neon;
        k.mergePairsRow = mergePairsRow_neon;
        k.copyTile = copyTile_neon;
        k.splitTile = splitTile_neon;
        k.copyRowStream = copyRowStream_neon;
        k.splitPairsRowStream = splitPairsRowStream_neon;
        k.mergePairsRowStream = mergePairsRowStream_neon;
        k.copyTileLines = copyTileLines_neon;
        k.splitTileStream = splitTileStream_neon;
        k.cbCrToRgb565Block = cbCrToRgb565Block_neon;
        k.crCbToBgr565Block = crCbToBgr565Block_neon;
        k.cbCrToRgb565BlockClamp = cbCrToRgb565BlockClamp_neon;
        k.crCbToBgr565BlockClamp = crCbToBgr565BlockClamp_neon;
        k.cbCrToRgb565BlockClampStream = cbCrToRgb565BlockClampStream_neon;
        k.crCbToBgr565BlockClampStream = crCbToBgr565BlockClampStream_neon;
    }
#elif defined(__x86_64__)
    if (levels & kLevelSse2) {
        k.copyRow = copyRow_sse2;
        k.splitPairsRow = splitPairsRow_sse2;
        k.mergePairsRow = mergePairsRow_sse2;
        k.copyTile = copyTile_sse2;
        k.splitTile = splitTile_sse2;
        k.copyRowStream = copyRow_sse2;
        k.splitPairsRowStream = splitPairsRow_sse2;
        k.mergePairsRowStream = mergePairsRow_sse2;
        k.copyTileLines = copyTileLines_sse2;
        k.splitTileStream = splitTile_sse2;
        k.finishStreams = finishStreams_sse2;
        k.cbCrToRgb565Block = cbCrToRgb565Block_sse2;
        k.crCbToBgr565Block = crCbToBgr565Block_sse2;
        k.cbCrToRgb565BlockClamp = cbCrToRgb565BlockClamp_sse2;
        k.crCbToBgr565BlockClamp = crCbToBgr565BlockClamp_sse2;
        k.cbCrToRgb565BlockClampStream = cbCrToRgb565BlockClampStream_sse2;
        k.crCbToBgr565BlockClampStream = crCbToBgr565BlockClampStream_sse2;
    }
    if (levels & kLevelAvx2) {
        k.copyRow = copyRow_avx2;
        k.splitPairsRow = splitPairsRow_avx2;
        k.mergePairsRow = mergePairsRow_avx2;
        k.copyTile = copyTile_avx2;
        k.splitTile = splitTile_avx2;
        k.copyRowStream = copyRowStream_avx2;
        k.splitPairsRowStream = splitPairsRowStream_avx2;
        k.mergePairsRowStream = mergePairsRowStream_avx2;
        k.splitTileStream = splitTileStream_avx2;
        k.cbCrToRgb565Block = cbCrToRgb565Block_avx2;
        k.crCbToBgr565Block = crCbToBgr565Block_avx2;
        k.cbCrToRgb565BlockClamp = cbCrToRgb565BlockClamp_avx2;
        k.crCbToBgr565BlockClamp = crCbToBgr565BlockClamp_avx2;
        k.cbCrToRgb565BlockClampStream = cbCrToRgb565BlockClampStream_avx2;
        k.crCbToBgr565BlockClampStream = crCbToBgr565BlockClampStream_avx2;
    }
    if (levels & kLevelAvx512) {
        k.cbCrToRgb565Block = cbCrToRgb565Block_avx512;
        k.crCbToBgr565Block = crCbToBgr565Block_avx512;
        k.cbCrToRgb565BlockClamp = cbCrToRgb565BlockClamp_avx512;
        k.crCbToBgr565BlockClamp = crCbToBgr565BlockClamp_avx512;
        k.cbCrToRgb565BlockClampStream = cbCrToRgb565BlockClampStream_avx512;
        k.crCbToBgr565BlockClampStream = crCbToBgr565BlockClampStream_avx512;
    }
#endif
    (void)levels;
    return k;
}

namespace {

Kernels chooseAtLoad() {
#if defined(__x86_64__)
    // The compiler's runtime gathers the processor features in a constructor
    // of its own; asking it again here makes sure of them whatever order the
    // loader runs constructors in. It gathers them only once.
    __builtin_cpu_init();
#endif
    return chooseKernels(kAllLevels);
}

// Written by the loader before any exported function can run, and only read
// afterwards, so calls on any number of threads see the same table.
const Kernels kLoaded = chooseAtLoad();

}  // namespace

const Kernels& loadedKernels() { return kLoaded; }

}  // namespace quillon
