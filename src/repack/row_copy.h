// Row copy: the kernel behind every luma row, tile row and packed plane copy.
#ifndef QUILLON_REPACK_ROW_COPY_H
#define QUILLON_REPACK_ROW_COPY_H

#include <stdint.h>

namespace quillon {

// Copies n bytes (n >= 0) from src to dst; the ranges do not overlap.
using CopyRowFn = void (*)(const uint8_t* src, uint8_t* dst, int n);

void copyRow_scalar(const uint8_t* src, uint8_t* dst, int n);
void copyRow_neon(const uint8_t* src, uint8_t* dst, int n);
void copyRow_sse2(const uint8_t* src, uint8_t* dst, int n);
void copyRow_avx2(const uint8_t* src, uint8_t* dst, int n);

// The same copy with non-temporal stores where the row is long enough.
void copyRowStream_neon(const uint8_t* src, uint8_t* dst, int n);
void copyRowStream_avx2(const uint8_t* src, uint8_t* dst, int n);

// Orders the non-temporal stores made so far before any later store. The
// scalar form does nothing: its kernels make none, and on AArch64 the
// non-temporal stores are ordered like any other.
using FinishStreamsFn = void (*)();
void finishStreams_scalar();
void finishStreams_sse2();

}  // namespace quillon

#endif  // QUILLON_REPACK_ROW_COPY_H
