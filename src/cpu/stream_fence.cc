/*
 * Ends streamed output with a store fence on x86-64, nothing for scalar.
 */
#include "cpu/stream_fence.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace quillon {

void finishStreams_scalar() {}

#if defined(__x86_64__)
void finishStreams_sse2() { _mm_sfence(); }
#endif

}  // namespace quillon
