#include "dispatch/kernels.h"

namespace quillon {

Kernels chooseKernels(unsigned allowedLevels) {
    (void)allowedLevels;  // no SIMD level is built yet
    Kernels k;
    k.copyRow = copyRow_scalar;
    k.splitPairsRow = splitPairsRow_scalar;
    k.mergePairsRow = mergePairsRow_scalar;
    return k;
}

}  // namespace quillon
