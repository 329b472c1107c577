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

// The kernels for a call with this table: with the standard clamp, the RGB565
// row kernels that compute the clamp (the streaming ones where `k` comes
// from a streaming StreamScope); with any other table, the ones that look it
// up.
Kernels forClipTable(Kernels k, const uint8_t* clipTable);

}  // namespace quillon

#endif  // QUILLON_RGB_STANDARD_TABLE_H
