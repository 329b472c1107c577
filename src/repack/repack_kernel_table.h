// The repacking family's part of the kernel table: row copies and the
// chroma row kernels, and how a set of levels fills it.
#ifndef QUILLON_REPACK_REPACK_KERNEL_TABLE_H
#define QUILLON_REPACK_REPACK_KERNEL_TABLE_H

#include "cpu/levels.h"
#include "cpu/stream_fence.h"
#include "repack/chroma_rows.h"
#include "repack/row_copy.h"

namespace quillon {

struct RepackKernels {
    CopyRowFn copyRow;
    SplitPairsRowFn splitPairsRow;
    MergePairsRowFn mergePairsRow;
    SwapPairsRowFn swapPairsRow;
    // The same moves with non-temporal stores, for frames that do not stay in
    // the caches: a store then neither reads the destination line in first
    // nor pushes the source out. A level without them keeps the ordinary
    // kernels here.
    CopyRowFn copyRowStream;
    SplitPairsRowFn splitPairsRowStream;
    MergePairsRowFn mergePairsRowStream;
    SwapPairsRowFn swapPairsRowStream;
};

// The scalar kernels, then each level in `levels` that has kernels of this
// family in their place; no processor is asked. `fence` gets the fence of
// the level whenever a level installs a streaming kernel. A constant
// expression, so that a table can be complete before the program runs.
constexpr void initRepackKernels(RepackKernels& k, FinishStreamsFn& fence, unsigned levels) {
    k.copyRow = copyRow_scalar;
    k.splitPairsRow = splitPairsRow_scalar;
    k.mergePairsRow = mergePairsRow_scalar;
    k.copyRowStream = copyRow_scalar;
    k.splitPairsRowStream = splitPairsRow_scalar;
    k.mergePairsRowStream = mergePairsRow_scalar;
    k.swapPairsRow = swapPairsRow_scalar;
    k.swapPairsRowStream = swapPairsRow_scalar;
#if defined(__aarch64__)
    if (levels & kLevelNeon) {
        k.copyRow = copyRow_neon;
        k.splitPairsRow = splitPairsRow_neon;
        k.mergePairsRow = mergePairsRow_neon;
        k.swapPairsRow = swapPairsRow_neon;
        // STNP orders like any other store for ordinary accesses (only its
        // loading sibling LDNP relaxes ordering), so the scalar fence, which
        // does nothing, is the right one here.
        k.copyRowStream = copyRowStream_neon;
        k.splitPairsRowStream = splitPairsRowStream_neon;
        k.mergePairsRowStream = mergePairsRowStream_neon;
        k.swapPairsRowStream = swapPairsRowStream_neon;
        fence = finishStreams_scalar;
    }
#elif defined(__x86_64__)
    if (levels & kLevelSse2) {
        k.copyRow = copyRow_sse2;
        k.splitPairsRow = splitPairsRow_sse2;
        k.mergePairsRow = mergePairsRow_sse2;
        k.swapPairsRow = swapPairsRow_sse2;
        k.copyRowStream = copyRow_sse2;
        k.splitPairsRowStream = splitPairsRow_sse2;
        k.mergePairsRowStream = mergePairsRow_sse2;
        k.swapPairsRowStream = swapPairsRow_sse2;
    }
    if (levels & kLevelAvx2) {
        k.copyRow = copyRow_avx2;
        k.splitPairsRow = splitPairsRow_avx2;
        k.mergePairsRow = mergePairsRow_avx2;
        k.swapPairsRow = swapPairsRow_avx2;
        k.copyRowStream = copyRowStream_avx2;
        k.splitPairsRowStream = splitPairsRowStream_avx2;
        k.mergePairsRowStream = mergePairsRowStream_avx2;
        k.swapPairsRowStream = swapPairsRowStream_avx2;
        fence = finishStreams_sse2;
    }
    if ((levels & kLevelAvx2) && (levels & kLevelErms)) {
        // Only the ordinary copy changes. Frames past the streaming
        // threshold keep the streaming one: at 3840 x 2160 (medians of three
        // repacking routes) it took 605-626 us a frame from memory where the
        // string move for the luma took 635-709, and 360-381 in the caches
        // against 375-378.
        k.copyRow = copyRow_avx2Erms;
    }
#endif
    (void)fence;
    (void)levels;
}

}  // namespace quillon

#endif  // QUILLON_REPACK_REPACK_KERNEL_TABLE_H
