// Row copy: the kernel behind every luma row, tile row and packed plane copy.
#ifndef QUILLON_REPACK_ROW_COPY_H
#define QUILLON_REPACK_ROW_COPY_H

#include <stdint.h>

#include "cpu/stream_fence.h"

namespace quillon {

// Copies n bytes (n >= 0) from src to dst; the ranges do not overlap.
using CopyRowFn = void (*)(const uint8_t* src, uint8_t* dst, int n);

void copyRow_scalar(const uint8_t* src, uint8_t* dst, int n);
void copyRow_neon(const uint8_t* src, uint8_t* dst, int n);
void copyRow_sse2(const uint8_t* src, uint8_t* dst, int n);
void copyRow_avx2(const uint8_t* src, uint8_t* dst, int n);
// AVX2 with long rows taken by the string move, for processors with fast
// string moves.
void copyRow_avx2Erms(const uint8_t* src, uint8_t* dst, int n);

// The same copy with non-temporal stores where the row is long enough.
void copyRowStream_neon(const uint8_t* src, uint8_t* dst, int n);
void copyRowStream_avx2(const uint8_t* src, uint8_t* dst, int n);

}  // namespace quillon

#endif  // QUILLON_REPACK_ROW_COPY_H
