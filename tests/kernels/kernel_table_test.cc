// What the kernel table promises beyond each kernel's bytes: every streaming
// kernel comes with the fence that orders its stores, and the table chosen
// at load is the processor's own and cannot be written once chosen.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "core/convert_frame.h"
#include "cpu/string_moves.h"
#include "kernels/kernels.h"
#include "quillon.h"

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

// A fence that counts its calls, for a table whose streams a test follows:
// on x86-64 a missing fence changes no byte a test can read.
int fenceCalls = 0;
void countingFence() { ++fenceCalls; }

TEST(KernelTable, StreamingScopeFencesOnceAndAPlainOneNever) {
    Kernels k = quillon::chooseKernels(quillon::kAllLevels);
    k.finishStreams = countingFence;
    for (const bool stream : {false, true}) {
        fenceCalls = 0;
        {
            const quillon::StreamScope scope(k, stream);
            EXPECT_EQ(fenceCalls, 0) << "fenced before the scope ended";
        }
        EXPECT_EQ(fenceCalls, stream ? 1 : 0) << (stream ? "streaming" : "plain") << " scope";
    }
}

// The same through whole converter walks: one 64 x 32 frame of each kind of
// walk (de-tiling, repacking, RGB565 from tiles and from rows), with a table
// that streams every frame and with one that streams none.
TEST(KernelTable, ConvertersFenceOnceWhenTheyStream) {
    constexpr int32_t W = 64, H = 32;
    std::vector<uint8_t> tiles(2 * 2 * 2048, 0x5a), luma(W * H, 0x40), pairs(W * H / 2, 0x80);
    std::vector<uint8_t> out(2 * W * H + W * H);
    unsigned char clamp[kQuillonClipTableEntries];
    const unsigned char* table = quillonFillClipTable(clamp);
    using quillon::FrameFormat;
    quillon::SourceFrame tiled{FrameFormat::kNV12Tiled, W, H, {}};
    tiled.plane[0] = {tiles.data(), 0, 2, 1};
    tiled.plane[1] = {tiles.data() + 2 * 2048, 0, 2, 1};
    quillon::SourceFrame nv12{FrameFormat::kNV12, W, H, {}};
    nv12.plane[0] = {luma.data(), W, 0, 0};
    nv12.plane[1] = {pairs.data(), W, 0, 0};
    quillon::DestFrame toNv12{FrameFormat::kNV12, W, H, {}};
    toNv12.plane[0] = {out.data(), W, 0, 0};
    toNv12.plane[1] = {out.data() + W * H, W, 0, 0};
    quillon::DestFrame toI420{FrameFormat::kI420, W, H, {}};
    toI420.plane[0] = {out.data(), W, 0, 0};
    toI420.plane[1] = {out.data() + W * H, W / 2, 0, 0};
    toI420.plane[2] = {out.data() + W * H + W * H / 4, W / 2, 0, 0};
    quillon::DestFrame toRgb{FrameFormat::kRGB565, W, H, {}};
    toRgb.plane[0] = {out.data(), 2 * W, 0, 0};
    const struct {
        const char* name;
        const quillon::SourceFrame& src;
        const quillon::DestFrame& dst;
    } walks[] = {{"de-tiling", tiled, toNv12},
                 {"repacking", nv12, toI420},
                 {"tiles to RGB565", tiled, toRgb},
                 {"rows to RGB565", nv12, toRgb}};
    for (const auto& w : walks) {
        for (const bool stream : {false, true}) {
            Kernels k = quillon::chooseKernels(quillon::kAllLevels);
            k.finishStreams = countingFence;
            k.streamingBytes = stream ? 0 : INT64_MAX;
            k.rgb565StreamingBytes = stream ? 0 : static_cast<size_t>(INT64_MAX);
            k.streamTiles = stream;
            fenceCalls = 0;
            ASSERT_EQ(quillon::convertFrameBandWith(k, w.src, w.dst, table, 0, H), quillon::kDone)
                << w.name;
            EXPECT_EQ(fenceCalls, stream ? 1 : 0) << w.name << (stream ? ", streaming" : "");
        }
    }
}

// Fast string moves change the ordinary copy of AVX2 tables alone: the
// string move needs both bits, and frames past the threshold keep the
// streaming copy.
TEST(KernelTable, StringMoveCopyOnlyWithFastStringMoves) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "string moves are x86-64's";
#else
    using quillon::kLevelAvx2;
    using quillon::kLevelAvx512;
    using quillon::kLevelErms;
    using quillon::kLevelSse2;
    const struct {
        const char* name;
        unsigned levels;
        quillon::CopyRowFn copy, stream;
    } tables[] = {
        {"AVX2", kLevelSse2 | kLevelAvx2, quillon::copyRow_avx2, quillon::copyRowStream_avx2},
        {"AVX2 and AVX-512", kLevelSse2 | kLevelAvx2 | kLevelAvx512, quillon::copyRow_avx2,
         quillon::copyRowStream_avx2},
        {"AVX2 with ERMS", kLevelSse2 | kLevelAvx2 | kLevelErms, quillon::copyRow_avx2Erms,
         quillon::copyRowStream_avx2},
        {"every level", quillon::kAllLevels, quillon::copyRow_avx2Erms,
         quillon::copyRowStream_avx2},
        {"SSE2 with ERMS", kLevelSse2 | kLevelErms, quillon::copyRow_sse2, quillon::copyRow_sse2},
        {"ERMS alone", kLevelErms, quillon::copyRow_scalar, quillon::copyRow_scalar},
    };
    for (const auto& t : tables) {
        const Kernels k = quillon::kernelsFor(t.levels);
        EXPECT_EQ(k.copyRow, t.copy) << t.name;
        EXPECT_EQ(k.copyRowStream, t.stream) << t.name;
    }
#endif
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
        {"a phone's 4 MiB of 8 cores", {4 * MiB, 8}, 1 * MiB, 1 << 20},
        {"a share under a megabyte", {6 * MiB, 64}, 6 * MiB / 4, 1 << 20},
        {"a core's own 256 KiB and nothing shared", {MiB / 4, 1}, MiB, 1 << 20},
        {"only a 2 MiB L2, shared by two threads", {2 * MiB, 2}, MiB, 1 << 20},
        {"only a 512 KiB L2 of one thread", {MiB / 2, 1}, MiB, 1 << 20},
        {"a size that saturated", {INT64_MAX, 16}, 8 * MiB, 2 << 20},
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
// processor stores them, each one less than its value. Sizes past 64 bits,
// which only a hypervisor reports, saturate.
TEST(KernelTable, CacheSizeFromItsDescriptor) {
    const struct {
        uint32_t ways, partitions, line;
        uint64_t sets;
    } caches[] = {{16, 1, 64, 32768},
                  {12, 1, 64, 64},
                  {16, 1, 64, 1024},
                  {20, 1, 64, 24576},
                  {1, 1, 1, 1},
                  {1024, 1024, 4096, 1},
                  {1024, 1024, 4096, (uint64_t{1} << 31) - 1},  // 2^63 - 2^32, the largest
                  {1024, 1024, 4096, uint64_t{1} << 31},
                  {1024, 1024, 4096, uint64_t{1} << 32},
                  {1024, 1, 1, uint64_t{1} << 32}};
    for (const auto& c : caches) {
        const uint32_t ebx = (c.ways - 1) << 22 | (c.partitions - 1) << 12 | (c.line - 1);
        const unsigned __int128 size =
            static_cast<unsigned __int128>(c.ways) * c.partitions * c.line * c.sets;
        const int64_t want = size > INT64_MAX ? INT64_MAX : static_cast<int64_t>(size);
        EXPECT_EQ(quillon::cacheBytesFromLeaf(ebx, static_cast<uint32_t>(c.sets - 1)), want)
            << c.ways << " ways of " << c.sets << " sets";
    }
}

// Whatever the processor reports, the loaded table's thresholds are the
// rule's for it, inside the range the rule gives, and every table a call
// chooses carries the same ones.
TEST(KernelTable, ThresholdsAreTheProcessorsInEveryTable) {
    const Kernels& loaded = quillon::loadedKernels();
    EXPECT_GE(loaded.streamingBytes, quillon::kSmallestStreamingThreshold);
    EXPECT_LE(loaded.streamingBytes, quillon::kLargestSharedCache / 4);
    EXPECT_GE(loaded.rgb565StreamingBytes,
              static_cast<size_t>(quillon::kSmallestStreamingThreshold));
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

// The chosen table is protected only where it fills its pages alone: a
// table aligned for 4 KiB pages on a kernel of 16 or 64 KiB pages would take
// its neighbours with it.
TEST(KernelTable, ProtectedOnlyWhereItFillsItsPages) {
    constexpr size_t KiB = 1024;
    const struct {
        uintptr_t at;
        size_t bytes, page;
        bool owns;
    } cases[] = {
        {0x7f0000001000, 4 * KiB, 4 * KiB, true},   {0x7f0000001000, 4 * KiB, 16 * KiB, false},
        {0x7f0000004000, 4 * KiB, 16 * KiB, false}, {0x7f0000010000, 4 * KiB, 64 * KiB, false},
        {0x7f0000001040, 4 * KiB, 4 * KiB, false},  {0x7f0000010000, 64 * KiB, 16 * KiB, true},
        {0x7f0000001000, 8 * KiB, 4 * KiB, true},   {0x7f0000001000, 4 * KiB, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quillon::loaded::ownsWholePages(c.at, c.bytes, c.page), c.owns)
            << c.bytes << " bytes at " << std::hex << c.at << " on pages of " << std::dec << c.page;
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
