// Recognising the standard clamp table, so that vector kernels may compute
// the clamp instead of looking every component up.
#ifndef QUILLON_RGB_STANDARD_TABLE_H
#define QUILLON_RGB_STANDARD_TABLE_H

#include <stddef.h>
#include <stdint.h>

#include "kernels/kernels.h"

namespace quillon {

// Whether entry i of the table at clipTable (entry 0) is i clamped to 0..255
// for every i in -277..534, the only indices the pixel rules form. Reads
// exactly those 812 bytes, a word at a time.
bool isStandardClampTable(const uint8_t* clipTable);

// Output larger than this is written past the caches when the table is the
// standard clamp: a picture that cannot stay in a core's own caches is
// better not read into them before each line is filled. Written in long
// rows, 1920 x 1080 took 0.71x a memcpy of its bytes cold this way against
// 1.0x with ordinary stores, and the same time warm. That is why this is
// lower than the copying routes' kStreamingBytes, whose warm runs lost.
constexpr size_t kRgb565StreamingBytes = size_t{2} << 20;

// The kernels for a call with this table: with the standard clamp, the RGB565
// row kernels that compute the clamp (streaming ones for an output of more
// than kRgb565StreamingBytes; 0 keeps ordinary stores); with any other table,
// the ones that look it up.
Kernels forClipTable(Kernels k, const uint8_t* clipTable, size_t outputBytes = 0);

}  // namespace quillon

#endif  // QUILLON_RGB_STANDARD_TABLE_H
