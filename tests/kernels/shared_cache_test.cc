// Decoding the caches from CPUID's registers: against the registers of real
// processors, recorded, and against what the running kernel says of this
// processor's caches.
#include "cpu/shared_cache.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "kernels/kernels.h"

namespace {

using quillon::CacheLevel;
using quillon::CpuidRegs;
using quillon::SharedCache;

constexpr int64_t KiB = 1024;
constexpr int64_t MiB = 1024 * KiB;

// Subleaves of the deterministic cache parameters leaves as real processors
// return them, and what each describes. The sharing counts are the
// processors' own figures, one more than the field.
TEST(SharedCache, SubleavesOfRealProcessors) {
    const struct {
        const char* name;
        CpuidRegs regs;
        CacheLevel want;
    } leaves[] = {
        // Xeon 5500 (Nehalem-EP, signature 106A2), leaf 4.
        {"Nehalem-EP L1d", {0x1C004121, 0x01C0003F, 0x0000003F, 0}, {1, 1, 32 * KiB, 2}},
        {"Nehalem-EP L1i", {0x1C004122, 0x00C0003F, 0x0000007F, 0}, {2, 1, 32 * KiB, 2}},
        {"Nehalem-EP L2", {0x1C004143, 0x01C0003F, 0x000001FF, 0}, {3, 2, 256 * KiB, 2}},
        {"Nehalem-EP L3", {0x1C03C163, 0x03C0003F, 0x00001FFF, 2}, {3, 3, 8 * MiB, 16}},
        // A Kaby Lake Core (signature 906E9) with 3 MiB of L3, leaf 4.
        {"906E9 L2", {0x1C004143, 0x00C0003F, 0x000003FF, 0}, {3, 2, 256 * KiB, 2}},
        {"906E9 L3", {0x1C03C163, 0x02C0003F, 0x00000FFF, 6}, {3, 3, 3 * MiB, 16}},
        // Ryzen AI 9 HX 370 (Strix Point), 0x8000001D subleaf 3: the L3 of
        // its four Zen 5 cores, then that of its eight Zen 5c cores.
        {"Strix Point Zen 5 L3", {0x0001C163, 0x03C0003F, 0x00003FFF, 1}, {3, 3, 16 * MiB, 8}},
        {"Strix Point Zen 5c L3", {0x0003C163, 0x03C0003F, 0x00001FFF, 1}, {3, 3, 8 * MiB, 16}},
        // An EPYC of family 19h (signature A00F11) as a hypervisor hands it
        // to a guest of 15 threads, 0x8000001D.
        {"EPYC guest L1d", {0x00000121, 0x01C0003F, 0x0000003F, 0}, {1, 1, 32 * KiB, 1}},
        {"EPYC guest L1i", {0x00000122, 0x01C0003F, 0x0000003F, 0}, {2, 1, 32 * KiB, 1}},
        {"EPYC guest L2", {0x00000143, 0x01C0003F, 0x000003FF, 2}, {3, 2, 512 * KiB, 1}},
        {"EPYC guest L3", {0x00038163, 0x03C0003F, 0x00007FFF, 1}, {3, 3, 32 * MiB, 15}},
    };
    for (const auto& l : leaves) {
        const CacheLevel got = quillon::cacheLevelFromLeaf(l.regs);
        EXPECT_EQ(got.type, l.want.type) << l.name;
        EXPECT_EQ(got.level, l.want.level) << l.name;
        EXPECT_EQ(got.bytes, l.want.bytes) << l.name;
        EXPECT_EQ(got.sharedBy, l.want.sharedBy) << l.name;
    }
}

// A processor's leaves as a test hands them to the decoding: the ones it
// lists, and zeros for any other, as beyond a processor's range.
struct Leaf {
    uint32_t leaf, sub;
    CpuidRegs regs;
};
using Leaves = std::vector<Leaf>;

CpuidRegs recorded(uint32_t leaf, uint32_t sub, const void* context) {
    for (const Leaf& l : *static_cast<const Leaves*>(context)) {
        if (l.leaf == leaf && l.sub == sub) return l.regs;
    }
    return {0, 0, 0, 0};
}

const Leaves kNehalemEp = {
    {0, 0, {0x0000000B, 0x756E6547, 0x6C65746E, 0x49656E69}},
    {1, 0, {0x000106A2, 0x00100800, 0x00BCE3BD, 0xBFEBFBFF}},
    {4, 0, {0x1C004121, 0x01C0003F, 0x0000003F, 0}},
    {4, 1, {0x1C004122, 0x00C0003F, 0x0000007F, 0}},
    {4, 2, {0x1C004143, 0x01C0003F, 0x000001FF, 0}},
    {4, 3, {0x1C03C163, 0x03C0003F, 0x00001FFF, 2}},
};

const Leaves kEpycGuest = {
    {0, 0, {0x00000010, 0x68747541, 0x444D4163, 0x69746E65}},
    {1, 0, {0x00A00F11, 0x04100800, 0xFFFA3203, 0x178BFBFD}},
    {0x80000000u, 0, {0x80000022u, 0, 0, 0}},
    {0x80000001u, 0, {0x00A00F11, 0x40000000, 0x004003F3, 0x2FD3FBFD}},
    {0x80000006u, 0, {0x48002200, 0x68004200, 0x02006140, 0x08009140}},
    {0x8000001Du, 0, {0x00000121, 0x01C0003F, 0x0000003F, 0}},
    {0x8000001Du, 1, {0x00000122, 0x01C0003F, 0x0000003F, 0}},
    {0x8000001Du, 2, {0x00000143, 0x01C0003F, 0x000003FF, 2}},
    {0x8000001Du, 3, {0x00038163, 0x03C0003F, 0x00007FFF, 1}},
};

// The same processors as hypervisors may pass them on: the list cut before
// the L3, the older leaf alone with no L3 in it, every field of the L3 at
// its largest.
Leaves withoutLeaf(Leaves leaves, uint32_t leaf, uint32_t fromSub) {
    Leaves kept;
    for (const Leaf& l : leaves) {
        if (l.leaf != leaf || l.sub < fromSub) kept.push_back(l);
    }
    return kept;
}

Leaves replaced(Leaves leaves, uint32_t leaf, uint32_t sub, CpuidRegs regs) {
    for (Leaf& l : leaves) {
        if (l.leaf == leaf && l.sub == sub) l.regs = regs;
    }
    return leaves;
}

// The largest data or unified cache each processor reports, and the
// thresholds the kernel table takes from it.
TEST(SharedCache, LargestCacheOfRecordedProcessors) {
    const Leaves epycWithoutTopology =
        replaced(kEpycGuest, 0x80000001u, 0, {0x00A00F11, 0x40000000, 0x000003F3, 0x2FD3FBFD});
    const struct {
        const char* name;
        Leaves leaves;
        SharedCache cache;
        int64_t copyBytes;
        size_t rgb565Bytes;
    } cases[] = {
        {"Nehalem-EP", kNehalemEp, {8 * MiB, 16}, 2 * MiB, 1 << 20},
        {"EPYC guest", kEpycGuest, {32 * MiB, 15}, 8 * MiB, (32 << 20) / 15},
        {"Nehalem-EP with only its L2 passed on",
         withoutLeaf(kNehalemEp, 4, 3),
         {256 * KiB, 2},
         MiB,
         1 << 20},
        {"EPYC guest with only its L2 passed on",
         withoutLeaf(kEpycGuest, 0x8000001Du, 3),
         {512 * KiB, 1},
         MiB,
         1 << 20},
        // Without the topology extensions only 0x80000006 is read: the
        // package's 256 MiB of L3, every die's, shared by the 16 logical
        // processors leaf 1 gives the package.
        {"EPYC guest without topology extensions",
         epycWithoutTopology,
         {256 * MiB, 16},
         64 * MiB,
         16 << 20},
        {"the older leaf with no L3 in it",
         replaced(epycWithoutTopology, 0x80000006u, 0, {0x48002200, 0x68004200, 0x02006140, 0}),
         {512 * KiB, 1},
         MiB,
         1 << 20},
        {"an L3 of every field at its largest",
         replaced(kNehalemEp, 4, 3, {0x1C03C163, 0xFFFFFFFF, 0xFFFFFFFF, 2}),
         {INT64_MAX, 16},
         8 * MiB,
         2 << 20},
        {"nothing reported", {}, {0, 1}, 8 * MiB, 2 << 20},
    };
    for (const auto& c : cases) {
        const SharedCache got = quillon::sharedCacheFrom(recorded, &c.leaves);
        EXPECT_EQ(got.bytes, c.cache.bytes) << c.name;
        EXPECT_EQ(got.sharedBy, c.cache.sharedBy) << c.name;
        const quillon::StreamingThresholds t = quillon::streamingThresholdsFor(got);
        EXPECT_EQ(t.copyBytes, c.copyBytes) << c.name;
        EXPECT_EQ(t.rgb565Bytes, c.rgb565Bytes) << c.name;
    }
}

// The kernel's description of one of cpu0's caches.
struct KernelCache {
    uint32_t type = 0, level = 0;
    int64_t bytes = 0;
    int64_t sharedBy = 0;  // CPUs in shared_cpu_list
};

bool readLine(const std::string& path, std::string* line) {
    FILE* f = fopen(path.c_str(), "r");
    if (f == nullptr) return false;
    char buffer[4096];
    const bool got = fgets(buffer, sizeof buffer, f) != nullptr;
    fclose(f);
    if (!got) return false;
    *line = buffer;
    while (!line->empty() && (line->back() == '\n' || line->back() == ' ')) line->pop_back();
    return true;
}

// "0-3,8-11" counts 8.
int64_t cpusInList(const std::string& list) {
    int64_t n = 0;
    size_t at = 0;
    while (at < list.size()) {
        unsigned long from = 0, to = 0;
        int used = 0;
        if (sscanf(list.c_str() + at, "%lu-%lu%n", &from, &to, &used) == 2) {
            n += static_cast<int64_t>(to - from + 1);
        } else if (sscanf(list.c_str() + at, "%lu%n", &from, &used) == 1) {
            n += 1;
        } else {
            return -1;
        }
        at += static_cast<size_t>(used);
        if (at < list.size() && list[at] == ',') ++at;
    }
    return n;
}

std::vector<KernelCache> kernelCaches() {
    std::vector<KernelCache> caches;
    for (int i = 0;; ++i) {
        const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(i);
        std::string level, type, size, shared;
        if (!readLine(dir + "/level", &level) || !readLine(dir + "/type", &type) ||
            !readLine(dir + "/size", &size) || !readLine(dir + "/shared_cpu_list", &shared)) {
            break;
        }
        KernelCache c;
        c.level = static_cast<uint32_t>(std::stoul(level));
        c.type = type == "Data" ? 1 : type == "Instruction" ? 2 : type == "Unified" ? 3 : 0;
        size_t digits = 0;
        c.bytes = std::stoll(size, &digits);
        const std::string unit = size.substr(digits);
        c.bytes *= unit == "K" ? KiB : unit == "M" ? MiB : 1;
        c.sharedBy = cpusInList(shared);
        caches.push_back(c);
    }
    return caches;
}

// The kernel reads the same leaf and lists its subleaves in order, and
// places every CPU whose number falls in a cache's sharing count, rounded up
// to a power of two, beside cpu0; so its sharers can be fewer than the
// leaf's count (a CPU off line, a package not full) but never more.
TEST(SharedCache, AgreesWithTheKernelsDescription) {
    const std::vector<KernelCache> kernel = kernelCaches();
    if (kernel.empty()) GTEST_SKIP() << "the kernel describes no caches of cpu0";
#if !defined(__x86_64__)
    GTEST_SKIP() << "only x86-64 processors are asked for their caches";
#else
    const uint32_t leaf = quillon::cacheParametersLeaf(quillon::cpuidOfThisProcessor, nullptr);
    if (leaf == 0) GTEST_SKIP() << "this processor lists no caches by CPUID";
    int64_t largest = 0;
    for (size_t i = 0; i < kernel.size(); ++i) {
        const CacheLevel c = quillon::cacheLevelFromLeaf(
            quillon::cpuidOfThisProcessor(leaf, static_cast<uint32_t>(i), nullptr));
        EXPECT_EQ(c.level, kernel[i].level) << "cache " << i;
        EXPECT_EQ(c.type, kernel[i].type) << "cache " << i;
        EXPECT_EQ(c.bytes, kernel[i].bytes) << "cache " << i;
        int64_t roundedUp = 1;
        while (roundedUp < c.sharedBy) roundedUp *= 2;
        EXPECT_GE(c.sharedBy, 1) << "cache " << i;
        EXPECT_LE(kernel[i].sharedBy, roundedUp)
            << "cache " << i << " is shared by " << kernel[i].sharedBy
            << " CPUs where CPUID counts " << c.sharedBy;
        if (kernel[i].type != 2 && kernel[i].bytes > largest) largest = kernel[i].bytes;
    }
    EXPECT_EQ(quillon::cacheLevelFromLeaf(quillon::cpuidOfThisProcessor(
                                              leaf, static_cast<uint32_t>(kernel.size()), nullptr))
                  .type,
              0u)
        << "CPUID lists more caches than the kernel";
    EXPECT_EQ(quillon::sharedCacheOfThisProcessor().bytes, largest);
#endif
}

}  // namespace
