#include "cpu/shared_cache.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace quillon {

#if defined(__x86_64__)

namespace {

struct Regs {
    uint32_t a, b, c, d;
};

Regs cpuid(uint32_t leaf, uint32_t sub) {
    Regs r{};
    __cpuid_count(leaf, sub, r.a, r.b, r.c, r.d);
    return r;
}

// The largest data or unified cache among the subleaves of a deterministic
// cache parameters leaf; a type of 0 ends the list. Sixteen subleaves is more
// levels than any processor has, and bounds the walk should one never end.
SharedCache largestOfLeaf(uint32_t leaf) {
    SharedCache best{0, 1};
    for (uint32_t sub = 0; sub < 16; ++sub) {
        const Regs r = cpuid(leaf, sub);
        const uint32_t type = r.a & 0x1f;
        if (type == 0) break;
        if (type == 2) continue;  // instructions only
        const int64_t bytes = cacheBytesFromLeaf(r.b, r.c);
        if (bytes > best.bytes) best = {bytes, int64_t{(r.a >> 14) & 0xfff} + 1};
    }
    return best;
}

}  // namespace

SharedCache sharedCacheOfThisProcessor() {
    const uint32_t maxBasic = cpuid(0, 0).a;
    const uint32_t maxExtended = cpuid(0x80000000u, 0).a;
    if (maxBasic >= 4) {
        // Intel's leaf; on AMD it reads as zeros and is passed over.
        const SharedCache c = largestOfLeaf(4);
        if (c.bytes > 0) return c;
    }
    const bool topologyExtensions =
        maxExtended >= 0x80000001u && (cpuid(0x80000001u, 0).c & (1u << 22)) != 0;
    if (topologyExtensions && maxExtended >= 0x8000001Du) {
        const SharedCache c = largestOfLeaf(0x8000001Du);
        if (c.bytes > 0) return c;
    }
    if (maxExtended >= 0x80000006u) {
        // The older leaf gives sizes but no sharing: L3 in 512 KiB units,
        // L2 in KiB. Its L3 may be the whole package's (on a many-die EPYC,
        // every die's together), so it is taken as shared by every logical
        // processor the package has.
        const Regs r = cpuid(0x80000006u, 0);
        const int64_t l3 = int64_t{r.d >> 18} * 512 * 1024;
        const int64_t l2 = int64_t{r.c >> 16} * 1024;
        const int64_t logical = maxBasic >= 1 ? (cpuid(1, 0).b >> 16) & 0xff : 1;
        if (l3 > 0) return {l3, logical > 0 ? logical : 1};
        if (l2 > 0) return {l2, 1};
    }
    return {0, 1};
}

#else

SharedCache sharedCacheOfThisProcessor() { return {0, 1}; }

#endif

}  // namespace quillon
