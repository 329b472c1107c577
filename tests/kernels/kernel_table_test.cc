// What the kernel table promises beyond each kernel's bytes: every streaming
// kernel comes with the fence that orders its stores, and the table chosen
// at load is the processor's own and cannot be written once chosen.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "kernels/kernels.h"

namespace {

using quillon::Kernels;

// Every set of the x86 levels, each alone and each combination, whatever
// this processor has: the tables a test, a fuzzer or a machine can get.
TEST(KernelTable, StreamingKernelsComeWithTheirFence) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "only x86-64 orders streaming stores apart from others";
#else
    const unsigned bits[] = {quillon::kLevelSse2, quillon::kLevelAvx2, quillon::kLevelAvx512};
    const char* const names[] = {"SSE2", "AVX2", "AVX512"};
    for (unsigned set = 0; set < 8; ++set) {
        unsigned levels = 0;
        std::string name = "scalar";
        for (int i = 0; i < 3; ++i) {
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
        };
        for (const auto& s : slots) {
            if (!s.streams) continue;
            EXPECT_EQ(k.finishStreams, &quillon::finishStreams_sse2)
                << name << " installs a streaming " << s.slot << " without the store fence";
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
}

TEST(KernelTable, LoadedTableIsTheProcessorsOwn) {
    const Kernels want = quillon::chooseKernels(quillon::kAllLevels);
    EXPECT_EQ(memcmp(&quillon::loadedKernels(), &want, sizeof want), 0);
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
