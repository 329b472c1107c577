// What the processor says of its last cache level, from which the kernel
// table works out where copies and RGB565 pictures stop fitting.
#ifndef QUILLON_CPU_SHARED_CACHE_H
#define QUILLON_CPU_SHARED_CACHE_H

#include <stdint.h>

namespace quillon {

// The largest cache a core reaches, usually the one its cluster shares, and
// how many logical processors share it. Zero bytes when nothing is known.
struct SharedCache {
    int64_t bytes;
    int64_t sharedBy;
};

// A cache's size from the EBX and ECX of its deterministic cache parameters
// (Intel's leaf 4, AMD's 0x8000001D, which lay them out alike): ways x
// partitions x line size x sets, each stored one less than it is.
constexpr int64_t cacheBytesFromLeaf(uint32_t ebx, uint32_t ecx) {
    const int64_t ways = ((ebx >> 22) & 0x3ff) + 1;
    const int64_t partitions = ((ebx >> 12) & 0x3ff) + 1;
    const int64_t line = (ebx & 0xfff) + 1;
    const int64_t sets = int64_t{ecx} + 1;
    return ways * partitions * line * sets;
}

// Asks the processor (on x86-64, CPUID; elsewhere nothing is asked and
// nothing is known). Under a hypervisor every CPUID traps to it, so this is
// for the library's initialiser alone, never for a call.
SharedCache sharedCacheOfThisProcessor();

}  // namespace quillon

#endif  // QUILLON_CPU_SHARED_CACHE_H
