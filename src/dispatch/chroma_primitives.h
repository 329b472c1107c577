// Internal forms of the exported chroma row primitives. They take the kernel
// table from the caller, so that a whole-frame converter chooses kernels once
// per frame and then calls these once per chroma row.
#ifndef QUILLON_REPACK_CHROMA_PRIMITIVES_H
#define QUILLON_REPACK_CHROMA_PRIMITIVES_H

#include <stdint.h>

#include "kernels/kernels.h"

namespace quillon {

// n bytes holding two halves of n / 2 bytes back to back (an odd last byte is
// not read) to n / 2 pairs. For YUV420P the first half gives each pair's first
// byte, for YVU420P the second half does, so the pairs come out Cb first.
// -1, with nothing written, for any other format, a negative n or a null
// pointer that pairs would be read from or written to.
int interleaveWith(const Kernels& k, const uint8_t* src, uint8_t* dst, int n, int32_t format);

// n bytes of `first` and n of `second` to n pairs, first[i] leading each.
// -1, with nothing written, for a negative n or, when n > 0, a null pointer.
int interleaveByLineWith(const Kernels& k, const uint8_t* first, const uint8_t* second,
                         uint8_t* dst, int n);

// n bytes of pairs (an odd last byte is not read) to n / 2 bytes in `first`,
// the pairs' first bytes, and n / 2 in `second`. -1, with nothing written,
// for a negative n or, when there is a pair, a null pointer.
int deinterleaveWith(const Kernels& k, const uint8_t* src, uint8_t* first, uint8_t* second, int n);

}  // namespace quillon

#endif  // QUILLON_REPACK_CHROMA_PRIMITIVES_H
