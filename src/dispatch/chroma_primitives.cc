/*
 * Checks the arguments of a chroma merge or split before its single kernel call, so a refusal
 * writes nothing; the exported functions at the end only supply the table from loadedKernels().
 */
#include "dispatch/chroma_primitives.h"

#include "frame/geometry.h"
#include "quillon.h"

namespace quillon {

int interleaveWith(const Kernels& k, const uint8_t* src, uint8_t* dst, int n, int32_t format) {
    if (n < 0) return kRefused;
    const int half = n / 2;
    // With n of 0 or 1 there is no pair, so null pointers pass and the kernel gets a count of 0.
    if (half > 0 && (src == nullptr || dst == nullptr)) return kRefused;
    if (format == YUV420P) {
        k.mergePairsRow(src, src + half, dst, half);
    } else if (format == YVU420P) {
        // For n = 8 the pairs come out as src[4] src[0], then src[5] src[1], and so on.
        k.mergePairsRow(src + half, src, dst, half);
    } else {
        // The halves' order is unknown, so any pairs written would be a guess.
        return kRefused;
    }
    return kDone;
}

int interleaveByLineWith(const Kernels& k, const uint8_t* first, const uint8_t* second,
                         uint8_t* dst, int n) {
    if (n < 0) return kRefused;
    if (n > 0 && (first == nullptr || second == nullptr || dst == nullptr)) return kRefused;
    // Here n counts pairs, not source bytes as in interleaveWith, so dst must hold 2 * n bytes.
    k.mergePairsRow(first, second, dst, n);
    return kDone;
}

int deinterleaveWith(const Kernels& k, const uint8_t* src, uint8_t* first, uint8_t* second, int n) {
    if (n < 0) return kRefused;
    if (n / 2 > 0 && (src == nullptr || first == nullptr || second == nullptr)) return kRefused;
    // With n = 7 the count is 3, so six bytes of src are read.
    k.splitPairsRow(src, first, second, n / 2);
    return kDone;
}

}  // namespace quillon

int interleave(unsigned char* src, unsigned char* dst, int n, int format, int /*ignored*/) {
    return quillon::interleaveWith(quillon::loadedKernels(), src, dst, n, format);
}

int interleaveByLine(unsigned char* first, unsigned char* second, unsigned char* dst, int n) {
    return quillon::interleaveByLineWith(quillon::loadedKernels(), first, second, dst, n);
}

int deinterleave(unsigned char* src, unsigned char* first, unsigned char* second, int n) {
    return quillon::deinterleaveWith(quillon::loadedKernels(), src, first, second, n);
}
