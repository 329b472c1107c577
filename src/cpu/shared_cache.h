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

// What CPUID returns for one leaf and subleaf.
struct CpuidRegs {
    uint32_t a, b, c, d;
};

// a * b for non-negative factors, or INT64_MAX where it would not fit: a
// hypervisor may report any field, and the largest of the four a cache's
// size multiplies come to 2^64.
constexpr int64_t saturatingProduct(int64_t a, int64_t b) {
    return a != 0 && b > INT64_MAX / a ? INT64_MAX : a * b;
}

// A cache's size from the EBX and ECX of its deterministic cache parameters
// (Intel's leaf 4, AMD's 0x8000001D, which lay them out alike): ways x
// partitions x line size x sets, each stored one less than it is.
constexpr int64_t cacheBytesFromLeaf(uint32_t ebx, uint32_t ecx) {
    const int64_t ways = ((ebx >> 22) & 0x3ff) + 1;
    const int64_t partitions = ((ebx >> 12) & 0x3ff) + 1;
    const int64_t line = (ebx & 0xfff) + 1;
    const int64_t sets = int64_t{ecx} + 1;
    return saturatingProduct(saturatingProduct(saturatingProduct(ways, partitions), line), sets);
}

// One subleaf of a deterministic cache parameters leaf. Type 0 ends the
// list; 1 is data, 2 instructions, 3 unified. The sharing count is stored
// one less than it is, and counts the logical processors the cache's
// sharers may be numbered by, which can be more than the processor has.
struct CacheLevel {
    uint32_t type;
    uint32_t level;
    int64_t bytes;
    int64_t sharedBy;
};

constexpr CacheLevel cacheLevelFromLeaf(CpuidRegs r) {
    return {r.a & 0x1f, (r.a >> 5) & 0x7, cacheBytesFromLeaf(r.b, r.c),
            int64_t{(r.a >> 14) & 0xfff} + 1};
}

// How the decoding asks for a leaf: CPUID itself, or a test's recorded
// registers of some processor (`context` is the test's).
using CpuidFn = CpuidRegs (*)(uint32_t leaf, uint32_t sub, const void* context);

// The leaf whose subleaves list the caches (4, 0x8000001D), or 0 for none.
uint32_t cacheParametersLeaf(CpuidFn cpuid, const void* context);

// The largest data or unified cache the leaves report, falling back on the
// sizes of 0x80000006 where no deterministic list is given.
SharedCache sharedCacheFrom(CpuidFn cpuid, const void* context);

// CPUID on x86-64; zeros elsewhere, where nothing is asked.
CpuidRegs cpuidOfThisProcessor(uint32_t leaf, uint32_t sub, const void* context);

// sharedCacheFrom CPUID (on other architectures nothing is known). Under a
// hypervisor every CPUID traps to it, so this is for the library's
// initialiser alone, never for a call.
SharedCache sharedCacheOfThisProcessor();

}  // namespace quillon

#endif  // QUILLON_CPU_SHARED_CACHE_H
