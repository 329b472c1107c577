#include "cpu/shared_cache.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace quillon {

namespace {

// The largest data or unified cache among the subleaves of a deterministic
// cache parameters leaf. Sixteen subleaves is more levels than any processor
// has, and bounds the walk should one never end.
SharedCache largestOfLeaf(CpuidFn cpuid, const void* context, uint32_t leaf) {
    SharedCache best{0, 1};
    for (uint32_t sub = 0; sub < 16; ++sub) {
        const CacheLevel c = cacheLevelFromLeaf(cpuid(leaf, sub, context));
        if (c.type == 0) break;
        if (c.type == 2) continue;  // instructions only
        if (c.bytes > best.bytes) best = {c.bytes, c.sharedBy};
    }
    return best;
}

}  // namespace

uint32_t cacheParametersLeaf(CpuidFn cpuid, const void* context) {
    const uint32_t maxBasic = cpuid(0, 0, context).a;
    const uint32_t maxExtended = cpuid(0x80000000u, 0, context).a;
    // Intel's leaf; on AMD it reads as zeros and is passed over.
    if (maxBasic >= 4 && (cpuid(4, 0, context).a & 0x1f) != 0) return 4;
    const bool topologyExtensions =
        maxExtended >= 0x80000001u && (cpuid(0x80000001u, 0, context).c & (1u << 22)) != 0;
    if (topologyExtensions && maxExtended >= 0x8000001Du &&
        (cpuid(0x8000001Du, 0, context).a & 0x1f) != 0) {
        return 0x8000001Du;
    }
    return 0;
}

SharedCache sharedCacheFrom(CpuidFn cpuid, const void* context) {
    const uint32_t leaf = cacheParametersLeaf(cpuid, context);
    if (leaf != 0) {
        const SharedCache c = largestOfLeaf(cpuid, context, leaf);
        if (c.bytes > 0) return c;
    }
    const uint32_t maxBasic = cpuid(0, 0, context).a;
    const uint32_t maxExtended = cpuid(0x80000000u, 0, context).a;
    if (maxExtended >= 0x80000006u) {
        // The older leaf gives sizes but no sharing: L3 in 512 KiB units,
        // L2 in KiB. Its L3 may be the whole package's (on a many-die EPYC,
        // every die's together), so it is taken as shared by every logical
        // processor the package has.
        const CpuidRegs r = cpuid(0x80000006u, 0, context);
        const int64_t l3 = int64_t{r.d >> 18} * 512 * 1024;
        const int64_t l2 = int64_t{r.c >> 16} * 1024;
        const int64_t logical = maxBasic >= 1 ? (cpuid(1, 0, context).b >> 16) & 0xff : 1;
        if (l3 > 0) return {l3, logical > 0 ? logical : 1};
        if (l2 > 0) return {l2, 1};
    }
    return {0, 1};
}

CpuidRegs cpuidOfThisProcessor(uint32_t leaf, uint32_t sub, const void*) {
    CpuidRegs r{};
#if defined(__x86_64__)
    __cpuid_count(leaf, sub, r.a, r.b, r.c, r.d);
#else
    (void)leaf;
    (void)sub;
#endif
    return r;
}

SharedCache sharedCacheOfThisProcessor() {
#if defined(__x86_64__)
    return sharedCacheFrom(cpuidOfThisProcessor, nullptr);
#else
    return {0, 1};
#endif
}

}  // namespace quillon
