// Chroma row kernels: moving bytes between runs of two-byte pairs and two
// separate runs, one per component.
#ifndef QUILLON_REPACK_CHROMA_ROWS_H
#define QUILLON_REPACK_CHROMA_ROWS_H

#include <stddef.h>
#include <stdint.h>

namespace quillon {

// Splits `pairs` two-byte pairs: byte 2i goes to first[i], byte 2i + 1 to
// second[i]. No range overlaps another.
using SplitPairsRowFn = void (*)(const uint8_t* src, uint8_t* first, uint8_t* second, int pairs);

// Builds `pairs` two-byte pairs: dst[2i] = first[i], dst[2i + 1] = second[i].
using MergePairsRowFn = void (*)(const uint8_t* first, const uint8_t* second, uint8_t* dst,
                                 int pairs);

// Exchanges the two bytes of `pairs` pairs: dst[2i] = src[2i + 1] and
// dst[2i + 1] = src[2i] (Cb, Cr pairs to Cr, Cb and back).
using SwapPairsRowFn = void (*)(const uint8_t* src, uint8_t* dst, int pairs);

void swapPairsRow_scalar(const uint8_t* src, uint8_t* dst, int pairs);
void swapPairsRow_neon(const uint8_t* src, uint8_t* dst, int pairs);
void swapPairsRow_sse2(const uint8_t* src, uint8_t* dst, int pairs);
void swapPairsRow_avx2(const uint8_t* src, uint8_t* dst, int pairs);
void swapPairsRowStream_neon(const uint8_t* src, uint8_t* dst, int pairs);
void swapPairsRowStream_avx2(const uint8_t* src, uint8_t* dst, int pairs);

void splitPairsRow_scalar(const uint8_t* src, uint8_t* first, uint8_t* second, int pairs);
void mergePairsRow_scalar(const uint8_t* first, const uint8_t* second, uint8_t* dst, int pairs);

void splitPairsRow_neon(const uint8_t* src, uint8_t* first, uint8_t* second, int pairs);
void mergePairsRow_neon(const uint8_t* first, const uint8_t* second, uint8_t* dst, int pairs);
void splitPairsRow_sse2(const uint8_t* src, uint8_t* first, uint8_t* second, int pairs);
void mergePairsRow_sse2(const uint8_t* first, const uint8_t* second, uint8_t* dst, int pairs);
void splitPairsRow_avx2(const uint8_t* src, uint8_t* first, uint8_t* second, int pairs);
void mergePairsRow_avx2(const uint8_t* first, const uint8_t* second, uint8_t* dst, int pairs);

// The same with non-temporal stores where the row is long enough.
void splitPairsRowStream_neon(const uint8_t* src, uint8_t* first, uint8_t* second, int pairs);
void mergePairsRowStream_neon(const uint8_t* first, const uint8_t* second, uint8_t* dst, int pairs);
void splitPairsRowStream_avx2(const uint8_t* src, uint8_t* first, uint8_t* second, int pairs);
void mergePairsRowStream_avx2(const uint8_t* first, const uint8_t* second, uint8_t* dst, int pairs);

}  // namespace quillon

#endif  // QUILLON_REPACK_CHROMA_ROWS_H
