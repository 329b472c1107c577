// What the kernel table promises beyond each kernel's bytes: every streaming
// kernel comes with the fence that orders its stores, and the table chosen
// at load is the processor's own and cannot be written once chosen.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "cpu/string_moves.h"
#include "kernels/kernels.h"

namespace {

using quillon::Kernels;

// Every set of the x86 levels, each alone and each combination, whatever
// this processor has: the tables a test, a fuzzer or a machine can get.
TEST(KernelTable, StreamingKernelsComeWithTheirFence) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "only x86-64 orders streaming stores apart from others";
#else
    const unsigned bits[] = {quillon::kLevelSse2, quillon::kLevelAvx2, quillon::kLevelAvx512,
                             quillon::kLevelErms};
    const char* const names[] = {"SSE2", "AVX2", "AVX512", "ERMS"};
    for (unsigned set = 0; set < 16; ++set) {
        unsigned levels = 0;
        std::string name = "scalar";
        for (int i = 0; i < 4; ++i) {
            if (set & (1u << i)) {
                levels |= bits[i];
                name += std::string("+") + names[i];
            }
        }
        const Kernels k = quillon::kernelsFor(levels);
        // A streaming slot that holds anything but the ordinary kernel of
        // its form, or for the tile lines the scalar one, may stream.
        const struct {
            const char* slot;
            bool streams;
        } slots[] = {
            {"copyRowStream", k.copyRowStream != k.copyRow},
            {"splitPairsRowStream", k.splitPairsRowStream != k.splitPairsRow},
            {"mergePairsRowStream", k.mergePairsRowStream != k.mergePairsRow},
            {"splitTileStream", k.splitTileStream != k.splitTile},
            {"copyTileLines", k.copyTileLines != quillon::copyTileLines_scalar},
            {"cbCrToRgb565BlockClampStream",
             k.cbCrToRgb565BlockClampStream != k.cbCrToRgb565BlockClamp},
            {"crCbToBgr565BlockClampStream",
             k.crCbToBgr565BlockClampStream != k.crCbToBgr565BlockClamp},
            {"cbCrToRgb565BlockRunClampStream",
             k.cbCrToRgb565BlockRunClampStream != k.cbCrToRgb565BlockRunClamp},
        };
        for (const auto& s : slots) {
            if (!s.streams) continue;
            EXPECT_EQ(k.finishStreams, &quillon::finishStreams_sse2)
                << name << " installs a streaming " << s.slot << " without the store fence";
        }
        for (int l = 0; l < quillon::kRgbLayouts; ++l) {
            if (k.ycbcrToRgbBlockStream[l] == k.ycbcrToRgbBlock[l]) continue;
            EXPECT_EQ(k.finishStreams, &quillon::finishStreams_sse2)
                << name << " installs a streaming RGB kernel for layout " << l
                << " without the store fence";
        }
    }
#endif
}

// Converters see the same table through the scope that streams, which must
// keep the fence of the table it was given.
TEST(KernelTable, StreamingScopeKeepsTheFence) {
    const Kernels k = quillon::chooseKernels(quillon::kAllLevels);
    const quillon::StreamScope streams(k, true);
    EXPECT_EQ(streams.kernels().finishStreams, k.finishStreams);
    EXPECT_EQ(streams.kernels().copyRow, k.copyRowStream);
    EXPECT_EQ(streams.kernels().cbCrToRgb565BlockClamp, k.cbCrToRgb565BlockClampStream);
    EXPECT_EQ(streams.kernels().cbCrToRgb565BlockRunClamp, k.cbCrToRgb565BlockRunClampStream);
    for (int l = 0; l < quillon::kRgbLayouts; ++l)
        EXPECT_EQ(streams.kernels().ycbcrToRgbBlock[l], k.ycbcrToRgbBlockStream[l]) << l;
}

TEST(KernelTable, LoadedTableIsTheProcessorsOwn) {
    const Kernels want = quillon::chooseKernels(quillon::kAllLevels);
    EXPECT_EQ(memcmp(&quillon::loadedKernels(), &want, sizeof want), 0);
    // The string moves as CPUID reports them, learnt at load alone.
    EXPECT_EQ((quillon::availableLevels() & quillon::kLevelErms) != 0,
              quillon::fastStringMovesOfThisProcessor());
    EXPECT_EQ(quillon::loaded::baseline.loadTimeLevels, 0u);
}

// The rule on the caches processors report, and on what a hypervisor may
// report instead.
TEST(KernelTable, StreamingThresholdsFollowTheSharedCache) {
    constexpr int64_t MiB = int64_t{1} << 20;
    const struct {
        const char* name;
        quillon::SharedCache cache;
        int64_t copyBytes;
        size_t rgb565Bytes;
    } cases[] = {
        {"a 32 MiB die cache of 16 threads", {32 * MiB, 16}, 8 * MiB, 2 << 20},
        {"the same cache of 15 threads", {32 * MiB, 15}, 8 * MiB, (32 << 20) / 15},
        {"a laptop's 8 MiB of 8 threads", {8 * MiB, 8}, 2 * MiB, 1 << 20},
        {"a phone's 4 MiB of 8 cores", {4 * MiB, 8}, 1 * MiB, 1 << 19},
        {"a share under half a megabyte", {6 * MiB, 64}, 6 * MiB / 4, 1 << 19},
        {"a core's own 256 KiB and nothing shared", {MiB / 4, 1}, MiB / 4, 1 << 20},
        {"no cache reported", {0, 1}, 8 * MiB, 2 << 20},
        {"a sharing count of zero", {16 * MiB, 0}, 4 * MiB, 16 << 20},
        {"a package's 384 MiB, more than one cache", {384 * MiB, 15}, 96 * MiB, (384 << 20) / 15},
        {"beyond any cache", {4096 * MiB, 1}, 8 * MiB, 2 << 20},
    };
    for (const auto& c : cases) {
        const quillon::StreamingThresholds t = quillon::streamingThresholdsFor(c.cache);
        EXPECT_EQ(t.copyBytes, c.copyBytes) << c.name;
        EXPECT_EQ(t.rgb565Bytes, c.rgb565Bytes) << c.name;
    }
}

// A cache's size from its descriptor, laid out field by field as the
// processor stores them, each one less than its value.
TEST(KernelTable, CacheSizeFromItsDescriptor) {
    const struct {
        uint32_t ways, partitions, line, sets;
    } caches[] = {{16, 1, 64, 32768}, {12, 1, 64, 64}, {16, 1, 64, 1024},
                  {20, 1, 64, 24576}, {1, 1, 1, 1},    {1024, 1024, 4096, 1}};
    for (const auto& c : caches) {
        const uint32_t ebx = (c.ways - 1) << 22 | (c.partitions - 1) << 12 | (c.line - 1);
        EXPECT_EQ(quillon::cacheBytesFromLeaf(ebx, c.sets - 1),
                  int64_t{c.ways} * c.partitions * c.line * c.sets)
            << c.ways << " ways of " << c.sets << " sets";
    }
}

// Whatever the processor reports, the loaded table's thresholds are the
// rule's for it, inside the range the rule gives, and every table a call
// chooses carries the same ones.
TEST(KernelTable, ThresholdsAreTheProcessorsInEveryTable) {
    const Kernels& loaded = quillon::loadedKernels();
    EXPECT_GE(loaded.streamingBytes, quillon::kSmallestSharedCache / 4);
    EXPECT_LE(loaded.streamingBytes, quillon::kLargestSharedCache / 4);
    EXPECT_GE(loaded.rgb565StreamingBytes, size_t{1} << 19);
    EXPECT_LE(loaded.rgb565StreamingBytes, static_cast<size_t>(quillon::kLargestSharedCache));
#if defined(__x86_64__)
    const quillon::StreamingThresholds want =
        quillon::streamingThresholdsFor(quillon::sharedCacheOfThisProcessor());
#else
    const quillon::StreamingThresholds want = quillon::kStreamingUntilKnown;
#endif
    EXPECT_EQ(loaded.streamingBytes, want.copyBytes);
    EXPECT_EQ(loaded.rgb565StreamingBytes, want.rgb565Bytes);
    for (const unsigned levels :
         {quillon::kScalarOnly, quillon::kBaselineLevels, quillon::kAllLevels}) {
        const Kernels k = quillon::chooseKernels(levels);
        EXPECT_EQ(k.streamingBytes, loaded.streamingBytes) << "levels " << levels;
        EXPECT_EQ(k.rgb565StreamingBytes, loaded.rgb565StreamingBytes) << "levels " << levels;
    }
}

// The one table of function pointers the process keeps: once chosen, a write
// to it faults instead of redirecting every later call.
TEST(KernelTable, LoadedTableIsReadOnly) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(&quillon::loadedKernels());
    FILE* maps = fopen("/proc/self/maps", "r");
    if (maps == nullptr) GTEST_SKIP() << "no /proc/self/maps to read the mappings from";
    char line[512];
    bool found = false;
    while (fgets(line, sizeof line, maps) != nullptr) {
        unsigned long from = 0, to = 0;
        char perms[5] = {};
        if (sscanf(line, "%lx-%lx %4s", &from, &to, perms) != 3) continue;
        if (at < from || at + sizeof(Kernels) > to) continue;
        found = true;
        EXPECT_EQ(perms[1], '-') << "the loaded table lies in a writable mapping: " << line;
    }
    fclose(maps);
    EXPECT_TRUE(found) << "no mapping holds the loaded table";
}

}  // namespace
