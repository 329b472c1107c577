#include "dispatch/kernels.h"

namespace quillon {

unsigned availableLevels() {
#if defined(__aarch64__)
    // Advanced SIMD is part of every AArch64 core.
    return kLevelNeon;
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
    k.copyTile = copyTile_scalar;
    k.splitTile = splitTile_scalar;
#if defined(__aarch64__)
    if (levels & kLevelNeon) {
        k.copyRow = copyRow_neon;
        k.splitPairsRow = splitPairsRow_neon;
        k.mergePairsRow = mergePairsRow_neon;
        k.copyTile = copyTile_neon;
        k.splitTile = splitTile_neon;
    }
#endif
    (void)levels;
    return k;
}

}  // namespace quillon
