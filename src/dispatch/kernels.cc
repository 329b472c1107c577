#include "dispatch/kernels.h"

namespace quillon {

Kernels chooseKernels(unsigned allowedLevels) {
    (void)allowedLevels;  // no SIMD level is built yet
    Kernels k;
    k.copyRow = copyRow_scalar;
    k.splitPairsRow = splitPairsRow_scalar;
    k.mergePairsRow = mergePairsRow_scalar;
    k.cbCrToRgb565Row = cbCrToRgb565Row_scalar;
    k.crCbToBgr565Row = crCbToBgr565Row_scalar;
    return k;
}

}  // namespace quillon
