// Every SIMD kernel against its scalar version, at every level that is built
// and present: the same bytes for every count and alignment, and not one byte
// written outside the count.
#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "../rgb/clamp_table.h"
#include "dispatch/converters.h"
#include "kernels/kernels.h"
#include "rgb/rgb_rows.h"
#include "rgb/standard_table.h"
#include "support/guarded_buffer.h"
#include "support/records.h"
#include "support/tiler.h"

namespace {

using qtest::roundUp;

using quillon::Kernels;

// A level alone, and the levels a machine with it gets: each level's own
// kernels are checked both as the only level of a table and where the levels
// below it fill the rest.
struct Level {
    unsigned bit;
    unsigned cumulative;
    const char* name;
};

constexpr uint8_t kGuard = 0xA5;
constexpr int kGuardBytes = 32;

// Counts 0 to a few vector widths one by one, then random larger ones, each
// with source and destination offsets that together cover 0..15.
struct Shape {
    int count, srcOffset, dstOffset;
};

std::vector<Shape> shapes(uint32_t seed) {
    std::vector<Shape> out;
    for (int count = 0; count <= 160; ++count) {
        for (int s = 0; s < 16; ++s) out.push_back({count, s, (s * 5 + count) % 16});
    }
    std::mt19937 gen(seed);
    for (int i = 0; i < 64; ++i) {
        out.push_back({static_cast<int>(gen() % 4000), static_cast<int>(gen() % 16),
                       static_cast<int>(gen() % 16)});
    }
    return out;
}

// A destination area of `n` bytes at `offset` inside guard bytes.
struct Guarded {
    std::vector<uint8_t> bytes;
    int offset;
    Guarded(int n, int offset)
        : bytes(kGuardBytes + offset + n + kGuardBytes, kGuard), offset(offset) {}
    uint8_t* at() { return bytes.data() + kGuardBytes + offset; }
};

class KernelCheck : public testing::TestWithParam<std::tuple<Level, bool>> {
protected:
    void SetUp() override {
        if ((quillon::availableLevels() & level().bit) == 0) {
            GTEST_SKIP() << level().name << " is not built or not present on this processor";
        }
        if (cumulative() && level().cumulative == level().bit) {
            GTEST_SKIP() << level().name << " has no levels below it; checked alone";
        }
        scalar_ = quillon::chooseKernels(quillon::kScalarOnly);
        simd_ = quillon::chooseKernels(cumulative() ? level().cumulative : level().bit);
        name_ = std::string(level().name) + (cumulative() ? " with the levels below" : " alone");
    }

    const Level& level() const { return std::get<0>(GetParam()); }
    bool cumulative() const { return std::get<1>(GetParam()); }
    const char* levelName() const { return name_.c_str(); }

    // Whether the table under test holds a kernel of its own in a slot, so
    // that the slot is checked; a slot that kept the scalar kernel would only
    // compare the scalar kernel with itself.
    template <typename Fn>
    static bool installs(Fn scalar, Fn simd) {
        return scalar != simd;
    }
    void skipIfNoneChecked(int checked, const char* what) {
        if (checked == 0) GTEST_SKIP() << levelName() << " installs no " << what;
    }
    // Whether the table has kernels of its own for the routes that copy
    // (de-tiling and repacking), and for the RGB565 routes.
    bool installsCopying() const {
        return installs(scalar_.copyRow, simd_.copyRow) ||
               installs(scalar_.copyRow, simd_.copyRowStream) ||
               installs(scalar_.splitPairsRow, simd_.splitPairsRow) ||
               installs(scalar_.mergePairsRow, simd_.mergePairsRow) ||
               installs(scalar_.swapPairsRow, simd_.swapPairsRow) ||
               installs(scalar_.detileGroups[0][0], simd_.detileGroups[0][0]) ||
               installs(scalar_.copyTile, simd_.copyTile) ||
               installs(scalar_.splitTile, simd_.splitTile) ||
               installs(scalar_.copyTileLines, simd_.copyTileLines);
    }
    bool installsRgb565() const {
        return installs(scalar_.cbCrToRgb565Block, simd_.cbCrToRgb565Block) ||
               installs(scalar_.cbCrToRgb565Block, simd_.cbCrToRgb565BlockClamp);
    }
    bool checksRoute(int destination) const {
        return destination == RGB565 ? installsRgb565() : installsCopying();
    }

    std::string where(uint32_t seed, const Shape& s) const {
        return std::string("level ") + levelName() + ", seed " + std::to_string(seed) +
               ", count " + std::to_string(s.count) + ", source offset " +
               std::to_string(s.srcOffset) + ", destination offset " + std::to_string(s.dstOffset);
    }

    // Each RGB565 kernel of the level beside the scalar one it must match:
    // the lookup kernels through a random table, the others through the
    // standard one they may compute instead of reading.
    struct Rgb565Kernel {
        const char* name;
        quillon::Rgb565BlockFn scalar, simd;
        const std::vector<uint8_t>* table;
    };
    std::vector<Rgb565Kernel> rgb565Kernels(const std::vector<uint8_t>& standard,
                                            const std::vector<uint8_t>& random) const {
        std::vector<Rgb565Kernel> all = {
            {"tiled lookup", scalar_.cbCrToRgb565Block, simd_.cbCrToRgb565Block, &random},
            {"SP128M lookup", scalar_.crCbToBgr565Block, simd_.crCbToBgr565Block, &random},
            {"tiled standard", scalar_.cbCrToRgb565Block, simd_.cbCrToRgb565BlockClamp, &standard},
            {"SP128M standard", scalar_.crCbToBgr565Block, simd_.crCbToBgr565BlockClamp,
             &standard},
            {"tiled streaming", scalar_.cbCrToRgb565Block, simd_.cbCrToRgb565BlockClampStream,
             &standard},
            {"SP128M streaming", scalar_.crCbToBgr565Block, simd_.crCbToBgr565BlockClampStream,
             &standard},
        };
        std::vector<Rgb565Kernel> own;
        for (const Rgb565Kernel& k : all) {
            if (installs(k.scalar, k.simd)) own.push_back(k);
        }
        return own;
    }

    Kernels scalar_{};
    Kernels simd_{};
    std::string name_;
};

// The row kernels are checked in both their ordinary and their streaming
// form; the streaming ones take a different path only on long rows, which the
// random counts give at every alignment.
TEST_P(KernelCheck, CopyRow) {
    const uint32_t seed = 101;
    int checked = 0;
    for (const auto& [name, simd] :
         {std::pair{"ordinary", simd_.copyRow}, std::pair{"streaming", simd_.copyRowStream}}) {
        if (!installs(scalar_.copyRow, simd)) continue;
        ++checked;
        for (const Shape& s : shapes(seed)) {
            const std::vector<uint8_t> src =
                qtest::randomBytes(s.srcOffset + s.count, seed + s.count);
            Guarded want(s.count, s.dstOffset), got(s.count, s.dstOffset);
            scalar_.copyRow(src.data() + s.srcOffset, want.at(), s.count);
            simd(src.data() + s.srcOffset, got.at(), s.count);
            simd_.finishStreams();
            ASSERT_EQ(got.bytes, want.bytes) << name << ", " << where(seed, s);
        }
    }
    skipIfNoneChecked(checked, "row copy");
}

// Long rows whose source and destination lie side by side in one buffer,
// apart by less than a cache line, by exactly one and by none, on either
// side: the string move takes another way where the two share lines.
TEST_P(KernelCheck, CopyRowBesideItsSource) {
    const uint32_t seed = 111;
    int checked = 0;
    for (const auto& [name, simd] :
         {std::pair{"ordinary", simd_.copyRow}, std::pair{"streaming", simd_.copyRowStream}}) {
        if (!installs(scalar_.copyRow, simd)) continue;
        ++checked;
        for (const int count : {2048, 2049, 4095, 8191}) {
            for (const int gap : {0, 1, 17, 63, 64, 65}) {
                for (const bool after : {true, false}) {
                    // [guard][first run][gap][second run][guard]; one run is
                    // the source, the other the destination.
                    const size_t size = kGuardBytes + 2 * size_t(count) + gap + kGuardBytes;
                    std::vector<uint8_t> want = qtest::randomBytes(size, seed + count + gap);
                    std::vector<uint8_t> got = want;
                    const size_t from = kGuardBytes + (after ? 0 : count + gap);
                    const size_t to = kGuardBytes + (after ? count + gap : 0);
                    scalar_.copyRow(want.data() + from, want.data() + to, count);
                    simd(got.data() + from, got.data() + to, count);
                    simd_.finishStreams();
                    ASSERT_EQ(got, want) << name << ", level " << levelName() << ", count "
                                         << count << ", gap " << gap
                                         << (after ? ", destination after" : ", destination before");
                }
            }
        }
    }
    skipIfNoneChecked(checked, "row copy");
}

TEST_P(KernelCheck, SplitPairsRow) {
    const uint32_t seed = 202;
    int checked = 0;
    for (const auto& [name, simd] : {std::pair{"ordinary", simd_.splitPairsRow},
                                     std::pair{"streaming", simd_.splitPairsRowStream}}) {
        if (!installs(scalar_.splitPairsRow, simd)) continue;
        ++checked;
        for (const Shape& s : shapes(seed)) {
            const std::vector<uint8_t> src =
                qtest::randomBytes(s.srcOffset + 2 * s.count, seed + s.count);
            // The second output at the first's alignment too, where both
            // can stream.
            const int secondOffset = s.count % 2 == 0 ? s.dstOffset : 15 - s.dstOffset;
            Guarded wantFirst(s.count, s.dstOffset), wantSecond(s.count, secondOffset);
            Guarded gotFirst(s.count, s.dstOffset), gotSecond(s.count, secondOffset);
            scalar_.splitPairsRow(src.data() + s.srcOffset, wantFirst.at(), wantSecond.at(),
                                  s.count);
            simd(src.data() + s.srcOffset, gotFirst.at(), gotSecond.at(), s.count);
            simd_.finishStreams();
            ASSERT_EQ(gotFirst.bytes, wantFirst.bytes) << name << ", " << where(seed, s);
            ASSERT_EQ(gotSecond.bytes, wantSecond.bytes) << name << ", " << where(seed, s);
        }
    }
    skipIfNoneChecked(checked, "pair split");
}

TEST_P(KernelCheck, MergePairsRow) {
    const uint32_t seed = 303;
    int checked = 0;
    for (const auto& [name, simd] : {std::pair{"ordinary", simd_.mergePairsRow},
                                     std::pair{"streaming", simd_.mergePairsRowStream}}) {
        if (!installs(scalar_.mergePairsRow, simd)) continue;
        ++checked;
        for (const Shape& s : shapes(seed)) {
            const std::vector<uint8_t> first =
                qtest::randomBytes(s.srcOffset + s.count, seed + s.count);
            const std::vector<uint8_t> second = qtest::randomBytes(16 + s.count, seed - s.count);
            Guarded want(2 * s.count, s.dstOffset), got(2 * s.count, s.dstOffset);
            scalar_.mergePairsRow(first.data() + s.srcOffset, second.data() + 15 - s.srcOffset,
                                  want.at(), s.count);
            simd(first.data() + s.srcOffset, second.data() + 15 - s.srcOffset, got.at(), s.count);
            simd_.finishStreams();
            ASSERT_EQ(got.bytes, want.bytes) << name << ", " << where(seed, s);
        }
    }
    skipIfNoneChecked(checked, "pair merge");
}

TEST_P(KernelCheck, SwapPairsRow) {
    const uint32_t seed = 404;
    int checked = 0;
    for (const auto& [name, simd] : {std::pair{"ordinary", simd_.swapPairsRow},
                                     std::pair{"streaming", simd_.swapPairsRowStream}}) {
        if (!installs(scalar_.swapPairsRow, simd)) continue;
        ++checked;
        for (const Shape& s : shapes(seed)) {
            const std::vector<uint8_t> src =
                qtest::randomBytes(s.srcOffset + 2 * s.count, seed + s.count);
            Guarded want(2 * s.count, s.dstOffset), got(2 * s.count, s.dstOffset);
            scalar_.swapPairsRow(src.data() + s.srcOffset, want.at(), s.count);
            simd(src.data() + s.srcOffset, got.at(), s.count);
            simd_.finishStreams();
            ASSERT_EQ(got.bytes, want.bytes) << name << ", " << where(seed, s);
        }
    }
    skipIfNoneChecked(checked, "pair swap");
}

// RGB565 rows: the lookup kernels through random tables, and the kernels for
// the standard table through it, both against the scalar lookup.
TEST_P(KernelCheck, Rgb565Rows) {
    const uint32_t seed = 505;
    const std::vector<uint8_t> standard = qtest::clampEntries();
    const std::vector<uint8_t> random = qtest::randomEntries(seed);
    const std::vector<Rgb565Kernel> kernels = rgb565Kernels(standard, random);
    skipIfNoneChecked(static_cast<int>(kernels.size()), "RGB565 kernel");
    for (const Rgb565Kernel& kernel : kernels) {
        const uint8_t* table = kernel.table->data() - qtest::kTableLow;
        for (const Shape& s : shapes(seed)) {
            const size_t n = s.count;
            const std::vector<uint8_t> luma = qtest::randomBytes(s.srcOffset + n, seed + s.count);
            // Pixel n - 1 of an odd count reads the second byte of its pair.
            const std::vector<uint8_t> pairs = qtest::randomBytes(16 + n + 1, seed - s.count);
            Guarded want(2 * s.count, s.dstOffset), got(2 * s.count, s.dstOffset);
            kernel.scalar(luma.data() + s.srcOffset, 0, pairs.data() + 15 - s.srcOffset, 0,
                          want.at(), 0, n, 1, table);
            kernel.simd(luma.data() + s.srcOffset, 0, pairs.data() + 15 - s.srcOffset, 0, got.at(),
                        0, n, 1, table);
            simd_.finishStreams();
            ASSERT_EQ(got.bytes, want.bytes) << kernel.name << ", " << where(seed, s);
        }
    }
}

// Blocks of rows as the converters pass them: tile and frame strides, rows
// sharing chroma rows, an odd row count, and destinations on and off cache
// lines, where the streaming kernels take one way or the other. Rows of 48
// and 304 pixels take an odd number of 16-pixel steps, on either side of
// where the kernels start fetching ahead.
TEST_P(KernelCheck, Rgb565Blocks) {
    const uint32_t seed = 707;
    const std::vector<uint8_t> standard = qtest::clampEntries();
    const std::vector<uint8_t> random = qtest::randomEntries(seed);
    const std::vector<Rgb565Kernel> kernels = rgb565Kernels(standard, random);
    skipIfNoneChecked(static_cast<int>(kernels.size()), "RGB565 kernel");
    struct Block {
        int count, rows, lumaStride, pairsStride, dstStride, dstOffset;
    };
    const Block blocks[] = {
        {64, 32, 64, 64, 256, 0},  {64, 31, 64, 64, 256, 0},    {37, 5, 64, 64, 128, 0},
        {64, 32, 64, 64, 192, 32}, {128, 4, 128, 128, 320, 0},  {1920, 3, 1920, 1920, 3840, 0},
        {96, 2, 100, 100, 200, 6}, {200, 7, 256, 256, 448, 64}, {33, 1, 40, 40, 66, 0},
        {48, 4, 64, 64, 128, 0},   {304, 5, 320, 320, 640, 0},
    };
    for (const Rgb565Kernel& kernel : kernels) {
        const uint8_t* table = kernel.table->data() - qtest::kTableLow;
        for (const Block& b : blocks) {
            const std::vector<uint8_t> luma =
                qtest::randomBytes(size_t(b.rows) * b.lumaStride, seed + b.count);
            const std::vector<uint8_t> pairs =
                qtest::randomBytes(size_t(b.rows + 1) / 2 * b.pairsStride, seed - b.count);
            const size_t span = size_t(b.rows - 1) * b.dstStride + 2 * b.count;
            // Cache-line aligned storage, so that the offset alone decides
            // where the rows start.
            std::vector<uint8_t> want(span + b.dstOffset + 128, kGuard),
                got(span + b.dstOffset + 128, kGuard);
            const auto lineStart = [&](std::vector<uint8_t>& v) {
                const uintptr_t at = reinterpret_cast<uintptr_t>(v.data());
                return v.data() + ((64 - at % 64) % 64) + b.dstOffset;
            };
            uint8_t* wantAt = lineStart(want);
            uint8_t* gotAt = lineStart(got);
            kernel.scalar(luma.data(), b.lumaStride, pairs.data(), b.pairsStride, wantAt,
                          b.dstStride, b.count, b.rows, table);
            kernel.simd(luma.data(), b.lumaStride, pairs.data(), b.pairsStride, gotAt, b.dstStride,
                        b.count, b.rows, table);
            simd_.finishStreams();
            // The area and the guard bytes on either side of it.
            const auto around = [&](const uint8_t* at) {
                return std::vector<uint8_t>(at - b.dstOffset, at + span + 64);
            };
            ASSERT_EQ(around(gotAt), around(wantAt))
                << kernel.name << ", " << levelName() << ", count " << b.count << ", rows "
                << b.rows << ", destination stride " << b.dstStride << ", offset " << b.dstOffset;
        }
    }
}

// Runs of blocks as the tile walk passes them: each block in a buffer of its
// own, runs of one to nine blocks (odd and even) and as long as the walk's
// runs, a last block full, one short and one pixel wide, band heights and an
// odd row count, blocks not whole vectors wide, destinations on and off
// cache lines, and blocks fetched ahead or not.
TEST_P(KernelCheck, Rgb565BlockRuns) {
    const uint32_t seed = 808;
    const std::vector<uint8_t> standard = qtest::clampEntries();
    const std::vector<uint8_t> random = qtest::randomEntries(seed);
    struct RunKernel {
        const char* name;
        quillon::Rgb565BlockRunFn simd;
        const std::vector<uint8_t>* table;
    };
    std::vector<RunKernel> kernels;
    for (const RunKernel& k :
         {RunKernel{"run lookup", simd_.cbCrToRgb565BlockRun, &random},
          RunKernel{"run standard", simd_.cbCrToRgb565BlockRunClamp, &standard},
          RunKernel{"run streaming", simd_.cbCrToRgb565BlockRunClampStream, &standard}}) {
        if (installs(scalar_.cbCrToRgb565BlockRun, k.simd)) kernels.push_back(k);
    }
    skipIfNoneChecked(static_cast<int>(kernels.size()), "RGB565 run kernel");
    struct Run {
        int blocks, width, lastCount, rows, extraStride, dstOffset;
        bool fetch;
    };
    const Run runs[] = {
        {8, 64, 64, 32, 0, 0, true},  {8, 64, 64, 16, 0, 0, true},   {7, 64, 63, 16, 128, 0, true},
        {1, 64, 64, 32, 0, 0, false}, {2, 64, 1, 31, 64, 0, true},   {3, 64, 33, 1, 0, 32, true},
        {9, 64, 64, 2, 0, 32, false}, {5, 32, 32, 16, 0, 0, true},   {4, 48, 17, 5, 0, 64, true},
        {6, 128, 128, 7, 0, 0, true}, {2, 64, 64, 24, 256, 2, true}, {1, 64, 5, 3, 0, 0, true},
        {64, 64, 64, 32, 0, 0, true}, {64, 64, 40, 9, 0, 0, true},
    };
    for (const RunKernel& kernel : kernels) {
        const uint8_t* table = kernel.table->data() - qtest::kTableLow;
        for (const Run& r : runs) {
            std::vector<std::vector<uint8_t>> luma, pairs;
            std::vector<quillon::Rgb565RunBlock> blocks;
            for (int j = 0; j < r.blocks; ++j) {
                luma.push_back(qtest::randomBytes(size_t(r.width) * r.rows, seed + 3 * j));
                pairs.push_back(
                    qtest::randomBytes(size_t(r.width) * ((r.rows + 1) / 2), seed - 5 * j));
            }
            for (int j = 0; j < r.blocks; ++j) {
                // The block ahead is another of the run, so that a request
                // reaching past its block would read outside a buffer.
                const int ahead = (j + 1) % r.blocks;
                blocks.push_back({luma[j].data(), pairs[j].data(),
                                  r.fetch ? luma[ahead].data() : nullptr,
                                  r.fetch ? pairs[ahead].data() : nullptr});
            }
            const ptrdiff_t dstStride = 2 * r.width * r.blocks + r.extraStride;
            const size_t span =
                size_t(r.rows - 1) * dstStride + 2 * r.width * (r.blocks - 1) + 2 * r.lastCount;
            std::vector<uint8_t> want(span + r.dstOffset + 192, kGuard),
                got(span + r.dstOffset + 192, kGuard);
            const auto lineStart = [&](std::vector<uint8_t>& v) {
                const uintptr_t at = reinterpret_cast<uintptr_t>(v.data());
                return v.data() + ((64 - at % 64) % 64) + r.dstOffset;
            };
            uint8_t* wantAt = lineStart(want);
            uint8_t* gotAt = lineStart(got);
            scalar_.cbCrToRgb565BlockRun(blocks.data(), blocks.size(), r.width, r.lastCount, r.rows,
                                         wantAt, dstStride, table);
            kernel.simd(blocks.data(), blocks.size(), r.width, r.lastCount, r.rows, gotAt,
                        dstStride, table);
            simd_.finishStreams();
            // The area and the guard bytes on either side of it.
            const auto around = [&](const uint8_t* at) {
                return std::vector<uint8_t>(at - r.dstOffset, at + span + 64);
            };
            ASSERT_EQ(around(gotAt), around(wantAt))
                << kernel.name << ", " << levelName() << ", blocks " << r.blocks << ", width "
                << r.width << ", last " << r.lastCount << ", rows " << r.rows << ", offset "
                << r.dstOffset;
        }
    }
}

// Both kinds of RGB565 kernel over every (Y, P, Q): one row per pair value,
// all 256 lumas at even and at odd pixels. The lookup kernels go through a
// table whose neighbouring entries differ in every packed field, so an index
// one off anywhere shows.
TEST_P(KernelCheck, Rgb565EveryInput) {
    skipIfNoneChecked(installs(scalar_.cbCrToRgb565Block, simd_.cbCrToRgb565BlockClamp),
                      "RGB565 kernel");
    const std::vector<uint8_t> standard = qtest::clampEntries();
    std::vector<uint8_t> distinct(qtest::kTableEntries);
    for (size_t i = 0; i < distinct.size(); ++i)
        distinct[i] = static_cast<uint8_t>((i * 13 % 32) << 3);
    const uint8_t* table = standard.data() - qtest::kTableLow;
    const uint8_t* other = distinct.data() - qtest::kTableLow;
    constexpr size_t kPixels = 512;
    std::vector<uint8_t> luma(kPixels), pairs(kPixels);
    for (size_t x = 0; x < kPixels; ++x) luma[x] = static_cast<uint8_t>(x / 2 + (x % 2) * 128);
    std::vector<uint8_t> want(2 * kPixels), got(2 * kPixels);
    std::vector<uint8_t> lines(2 * kPixels + 64);
    uint8_t* aligned = lines.data() + (64 - reinterpret_cast<uintptr_t>(lines.data()) % 64) % 64;
    for (int p = 0; p < 256; ++p) {
        for (int q = 0; q < 256; ++q) {
            for (size_t x = 0; x < kPixels; x += 2) {
                pairs[x] = static_cast<uint8_t>(p);
                pairs[x + 1] = static_cast<uint8_t>(q);
            }
            scalar_.cbCrToRgb565Block(luma.data(), 0, pairs.data(), 0, want.data(), 0, kPixels, 1,
                                      table);
            simd_.cbCrToRgb565BlockClamp(luma.data(), 0, pairs.data(), 0, got.data(), 0, kPixels, 1,
                                         table);
            ASSERT_EQ(got, want) << levelName() << " tiled rule, P " << p << ", Q " << q;
            scalar_.crCbToBgr565Block(luma.data(), 0, pairs.data(), 0, want.data(), 0, kPixels, 1,
                                      table);
            simd_.crCbToBgr565BlockClamp(luma.data(), 0, pairs.data(), 0, got.data(), 0, kPixels, 1,
                                         table);
            ASSERT_EQ(got, want) << levelName() << " SP128M rule, P " << p << ", Q " << q;
            // The streaming kernels write straight past the caches only
            // from a cache line on.
            simd_.crCbToBgr565BlockClampStream(luma.data(), 0, pairs.data(), 0, aligned, 0, kPixels,
                                               1, table);
            simd_.finishStreams();
            ASSERT_EQ(memcmp(aligned, want.data(), want.size()), 0)
                << levelName() << " SP128M rule streaming, P " << p << ", Q " << q;
            scalar_.cbCrToRgb565Block(luma.data(), 0, pairs.data(), 0, want.data(), 0, kPixels, 1,
                                      table);
            simd_.cbCrToRgb565BlockClampStream(luma.data(), 0, pairs.data(), 0, aligned, 0, kPixels,
                                               1, table);
            simd_.finishStreams();
            ASSERT_EQ(memcmp(aligned, want.data(), want.size()), 0)
                << levelName() << " tiled rule streaming, P " << p << ", Q " << q;
            scalar_.cbCrToRgb565Block(luma.data(), 0, pairs.data(), 0, want.data(), 0, kPixels, 1,
                                      other);
            simd_.cbCrToRgb565Block(luma.data(), 0, pairs.data(), 0, got.data(), 0, kPixels, 1,
                                    other);
            ASSERT_EQ(got, want) << levelName() << " tiled lookup, P " << p << ", Q " << q;
            scalar_.crCbToBgr565Block(luma.data(), 0, pairs.data(), 0, want.data(), 0, kPixels, 1,
                                      other);
            simd_.crCbToBgr565Block(luma.data(), 0, pairs.data(), 0, got.data(), 0, kPixels, 1,
                                    other);
            ASSERT_EQ(got, want) << levelName() << " SP128M lookup, P " << p << ", Q " << q;
        }
    }
}

// The RGB kernels of a level, each layout's ordinary and streaming one,
// beside the scalar kernel of the layout, with the coefficients of every
// matrix and range in either chroma order.
struct RgbKernel {
    std::string name;
    quillon::RgbBlockFn scalar, simd;
    int bytes;  // per pixel
};

const quillon::RgbCoefficients& rgbCoefficients(int i) {
    static const std::vector<quillon::RgbCoefficients> all = [] {
        std::vector<quillon::RgbCoefficients> v;
        for (const auto m : {quillon::YcbcrMatrix::kBT601, quillon::YcbcrMatrix::kBT709,
                             quillon::YcbcrMatrix::kBT2020}) {
            for (const auto r : {quillon::YcbcrRange::kLimited, quillon::YcbcrRange::kFull}) {
                for (const bool crFirst : {false, true})
                    v.push_back(quillon::rgbCoefficientsFor(m, r, crFirst));
            }
        }
        return v;
    }();
    return all[size_t(i) % all.size()];
}
constexpr int kRgbCoefficientSets = 12;

std::vector<RgbKernel> rgbKernels(const Kernels& scalar, const Kernels& simd) {
    std::vector<RgbKernel> own;
    for (int l = 0; l < quillon::kRgbLayouts; ++l) {
        const int bytes = quillon::bytesPerPixelOf(static_cast<quillon::RgbLayout>(l));
        const quillon::RgbBlockFn s = scalar.ycbcrToRgbBlock[l];
        if (s != simd.ycbcrToRgbBlock[l])
            own.push_back({"layout " + std::to_string(l), s, simd.ycbcrToRgbBlock[l], bytes});
        if (s != simd.ycbcrToRgbBlockStream[l]) {
            own.push_back({"streaming layout " + std::to_string(l), s,
                           simd.ycbcrToRgbBlockStream[l], bytes});
        }
    }
    return own;
}

// Blocks as the walks pass them and as no walk does: counts from 0 to a few
// steps of every width one by one (odd ones end on a pair that serves one
// pixel) and longer ones at random, 1 to 4 rows, each pair of rows with its
// own chroma row or all on one (pairsStride 0), luma, pairs and
// destination each at every offset within 16 bytes, rows padded or not and
// on cache lines, where the streaming kernels stream. Sources are exactly
// as long as the block reads, so that a sanitizer sees a read past them;
// destinations sit in guard bytes, and the padding between rows is checked
// as well.
TEST_P(KernelCheck, RgbBlocks) {
    const uint32_t seed = 909;
    const std::vector<RgbKernel> kernels = rgbKernels(scalar_, simd_);
    skipIfNoneChecked(static_cast<int>(kernels.size()), "RGB kernel");
    struct Case {
        int count, rows;
        bool shared;  // pairsStride 0
        int lumaOffset, pairsOffset, dstOffset, pad;  // pad < 0: rows on cache lines
        int coefficients;
    };
    std::vector<Case> cases;
    std::mt19937 gen(seed);
    const auto add = [&](int count) {
        const int turn = int(cases.size());
        cases.push_back({count, 1 + turn % 4, turn % 5 == 2, int(gen() % 16), int(gen() % 16),
                         turn % 3 == 0 ? 0 : int(gen() % 16),
                         turn % 3 == 0 ? -1 : int(gen() % 2) * int(1 + gen() % 40),
                         int(gen() % kRgbCoefficientSets)});
    };
    for (int count = 0; count <= 136; ++count) add(count);
    for (int i = 0; i < 48; ++i) add(int(137 + gen() % 4000));
    for (const int count : {256, 257, 1920, 1921}) add(count);
    for (const RgbKernel& kernel : kernels) {
        for (const Case& c : cases) {
            const size_t n = size_t(c.count);
            const size_t pairBytes = (n + 1) / 2 * 2;
            const ptrdiff_t lumaStride = ptrdiff_t(n) + 7;
            const ptrdiff_t pairsStride = c.shared ? 0 : ptrdiff_t(pairBytes) + 5;
            const size_t chromaRows = c.shared ? 1 : size_t(c.rows + 1) / 2;
            const std::vector<uint8_t> luma = qtest::randomBytes(
                c.lumaOffset + size_t(c.rows - 1) * lumaStride + n, seed + c.count);
            const std::vector<uint8_t> pairs = qtest::randomBytes(
                c.pairsOffset + (chromaRows - 1) * pairsStride + pairBytes, seed - c.count);
            const size_t rowBytes = n * kernel.bytes;
            const ptrdiff_t dstStride =
                c.pad < 0 ? ptrdiff_t(roundUp(rowBytes, 64)) : ptrdiff_t(rowBytes) + c.pad;
            const size_t span = size_t(c.rows - 1) * dstStride + rowBytes;
            // Cache-line aligned storage, so that the offset alone decides
            // where the rows start.
            std::vector<uint8_t> wantArea(64 + kGuardBytes + 16 + span + kGuardBytes, kGuard);
            std::vector<uint8_t> gotArea = wantArea;
            const auto at = [&](std::vector<uint8_t>& v) {
                const uintptr_t p = reinterpret_cast<uintptr_t>(v.data());
                return v.data() + (64 - p % 64) % 64 + kGuardBytes + c.dstOffset;
            };
            // The rows and the guard bytes on either side of them.
            const auto around = [&](std::vector<uint8_t>& v) {
                return std::vector<uint8_t>(at(v) - c.dstOffset - kGuardBytes,
                                            at(v) + span + kGuardBytes);
            };
            const quillon::RgbCoefficients& k = rgbCoefficients(c.coefficients);
            kernel.scalar(luma.data() + c.lumaOffset, lumaStride, pairs.data() + c.pairsOffset,
                          pairsStride, at(wantArea), dstStride, n, size_t(c.rows), k);
            kernel.simd(luma.data() + c.lumaOffset, lumaStride, pairs.data() + c.pairsOffset,
                        pairsStride, at(gotArea), dstStride, n, size_t(c.rows), k);
            simd_.finishStreams();
            ASSERT_EQ(around(gotArea), around(wantArea)) << kernel.name << ", " << levelName() << ", count " << c.count
                                 << ", rows " << c.rows << (c.shared ? ", one chroma row" : "")
                                 << ", offsets " << c.lumaOffset << "/" << c.pairsOffset << "/"
                                 << c.dstOffset << ", destination stride " << dstStride
                                 << ", coefficients " << c.coefficients;
        }
    }
}

// Every (Y, Cb, Cr) through the BGRx kernel, for every matrix and range:
// one block per Cb, the 256 Cr along a chroma row that all 128 rows share,
// row r taking luma r at even pixels and r + 128 at odd ones. The random
// blocks above cover the other layouts' bytes and the other order of the
// chroma weights; this covers every sum, and so every saturation, of the
// arithmetic they share.
TEST_P(KernelCheck, RgbEveryInput) {
    const int bgrx = static_cast<int>(quillon::RgbLayout::kBGRx);
    const RgbKernel kernel{"BGRx", scalar_.ycbcrToRgbBlock[bgrx], simd_.ycbcrToRgbBlock[bgrx], 4};
    skipIfNoneChecked(installs(kernel.scalar, kernel.simd), "RGB kernel");
    constexpr size_t kWidth = 512, kRows = 128;
    std::vector<uint8_t> luma(kWidth * kRows), pairs(kWidth);
    for (size_t r = 0; r < kRows; ++r) {
        for (size_t x = 0; x < kWidth; ++x)
            luma[r * kWidth + x] = uint8_t(x % 2 == 0 ? r : r + 128);
    }
    const size_t bytes = 4 * kWidth * kRows;
    std::vector<uint8_t> wantArea(bytes + 64), gotArea(bytes + 64);
    const auto lineStart = [](std::vector<uint8_t>& v) {
        return v.data() + (64 - reinterpret_cast<uintptr_t>(v.data()) % 64) % 64;
    };
    uint8_t* want = lineStart(wantArea);
    uint8_t* got = lineStart(gotArea);
    for (int set = 0; set < kRgbCoefficientSets; set += 2) {
        const quillon::RgbCoefficients& k = rgbCoefficients(set);
        for (int cb = 0; cb < 256; ++cb) {
            for (size_t j = 0; j < kWidth / 2; ++j) {
                pairs[2 * j] = uint8_t(cb);
                pairs[2 * j + 1] = uint8_t(j);
            }
            kernel.scalar(luma.data(), kWidth, pairs.data(), 0, want, 4 * kWidth, kWidth, kRows,
                          k);
            kernel.simd(luma.data(), kWidth, pairs.data(), 0, got, 4 * kWidth, kWidth, kRows, k);
            ASSERT_EQ(memcmp(got, want, bytes), 0)
                << kernel.name << ", " << levelName() << ", coefficients " << set << ", Cb " << cb;
        }
    }
}

// Tile kernels: every row width of a cut tile and both stride parities.
TEST_P(KernelCheck, Tiles) {
    skipIfNoneChecked(installs(scalar_.copyTile, simd_.copyTile) +
                          installs(scalar_.splitTile, simd_.splitTile),
                      "tile kernel");
    const std::vector<uint8_t> tile = qtest::randomBytes(2048 + 15, 404);
    for (int bytes = 1; bytes <= 64; ++bytes) {
        for (const int rows : {1, 2, 17, 32}) {
            const int offset = bytes % 16;
            const int stride = bytes + (rows % 2 == 0 ? 0 : 3) + (bytes % 2);
            const std::string at = std::string(levelName()) + ", bytes " +
                                   std::to_string(bytes) + ", rows " + std::to_string(rows) +
                                   ", stride " + std::to_string(stride);
            const int span = (rows - 1) * stride + bytes;
            Guarded want(span, offset), got(span, offset);
            scalar_.copyTile(tile.data() + offset, bytes, rows, want.at(), stride);
            simd_.copyTile(tile.data() + offset, bytes, rows, got.at(), stride);
            ASSERT_EQ(got.bytes, want.bytes) << "copy, " << at;

            const int half = (rows - 1) * stride / 2 + bytes / 2;
            Guarded wantFirst(half, offset), wantSecond(half, 15 - offset);
            Guarded gotFirst(half, offset), gotSecond(half, 15 - offset);
            scalar_.splitTile(tile.data() + offset, bytes, rows, wantFirst.at(), wantSecond.at(),
                              stride);
            simd_.splitTile(tile.data() + offset, bytes, rows, gotFirst.at(), gotSecond.at(),
                            stride);
            ASSERT_EQ(gotFirst.bytes, wantFirst.bytes) << "split, " << at;
            ASSERT_EQ(gotSecond.bytes, wantSecond.bytes) << "split, " << at;
        }
    }
}

// The streaming tile kernels take their fast path only on cache lines and
// strides that suit them: check them on and off lines, at every place in a
// line that a row can start.
TEST_P(KernelCheck, TileStreams) {
    const bool lines = installs(scalar_.copyTileLines, simd_.copyTileLines);
    const bool split = installs(scalar_.splitTile, simd_.splitTileStream);
    skipIfNoneChecked(lines + split, "streaming tile kernel");
    const std::vector<uint8_t> tiles = qtest::randomBytes(2 * 2048, 405);
    const uint8_t* left = tiles.data();
    const uint8_t* tile = tiles.data() + 2048;
    for (const int rows : {1, 17, 32}) {
        for (const int stride : {64, 128, 1920, 96, 80, 66}) {
            for (const int misalign : {0, 1, 15, 16, 32, 48, 63}) {
                const std::string at = std::string(levelName()) + ", rows " +
                                       std::to_string(rows) + ", stride " + std::to_string(stride) +
                                       ", " + std::to_string(misalign) + " bytes into a line";
                // Outputs start `misalign` bytes into a line, with two lines
                // of guard bytes before them and after.
                const int half = (rows - 1) * stride / 2 + 32;
                const int apart = (half + 63) / 64 * 64;
                const int span = (rows - 1) * stride + 64 + 2 * apart;
                const auto run = [&](const auto& write) {
                    // Room for the step to a line, the guards, the
                    // misalignment and the outputs.
                    std::vector<uint8_t> area(64 + 128 + 64 + span + 128, kGuard);
                    const uintptr_t p = reinterpret_cast<uintptr_t>(area.data());
                    uint8_t* out = area.data() + (64 - p % 64) % 64 + 128 + misalign;
                    write(out);
                    simd_.finishStreams();
                    return std::vector<uint8_t>(out - 128, out + span + 128);
                };
                if (lines) {
                    ASSERT_EQ(run([&](uint8_t* out) {
                                  simd_.copyTileLines(left, tile, rows, out, stride);
                              }),
                              run([&](uint8_t* out) {
                                  scalar_.copyTileLines(left, tile, rows, out, stride);
                              }))
                        << "lines, " << at;
                }
                // The second plane a line-aligned distance after the first.
                for (const int bytes : {64, 62}) {
                    if (!split) break;
                    ASSERT_EQ(run([&](uint8_t* out) {
                                  simd_.splitTileStream(tile, bytes, rows, out, out + apart,
                                                        stride);
                              }),
                              run([&](uint8_t* out) {
                                  scalar_.splitTile(tile, bytes, rows, out, out + apart, stride);
                              }))
                        << "split, bytes " << bytes << ", " << at;
                }
            }
        }
    }
}

// A group kernel's output rows `offset` bytes into a line, with a line of
// guard bytes either side.
struct GroupOutput {
    std::vector<uint8_t> area;
    uint8_t* at;
    size_t span;
    int offset;
    GroupOutput(int offset, int64_t stride, int rows, int bytes)
        : area(64 + 64 + offset + size_t(rows - 1) * stride + bytes + 64, kGuard),
          span(size_t(rows - 1) * stride + bytes),
          offset(offset) {
        const uintptr_t p = reinterpret_cast<uintptr_t>(area.data());
        at = area.data() + (64 - p % 64) % 64 + 64 + offset;
    }
    // The rows and the guard bytes around them.
    std::vector<uint8_t> window() const {
        return std::vector<uint8_t>(at - 64 - offset, at + span + 64);
    }
};

// First rows and row counts of a tile `tileRows` high: every run of a short
// tile, and in tall ones runs of up to five rows and to the end from the
// first rows, the middle and the last ones.
std::vector<std::pair<int, int>> rowRuns(int tileRows) {
    std::vector<std::pair<int, int>> runs;
    for (int row = 0; row < tileRows; ++row) {
        if (tileRows > 8 && row > 4 && row != tileRows / 2 + 1 && row < tileRows - 5) continue;
        for (int rows = 1; row + rows <= tileRows; ++rows) {
            if (tileRows <= 8 || rows <= 5 || row + rows == tileRows) runs.push_back({row, rows});
        }
    }
    return runs;
}

// Group kernels, every move and tile width, ordinary and streaming: runs of
// groups; tiles of many heights, the layouts' own (which the kernels know
// when compiling) and others, taller than a band among them; the runs of
// rows above, so that the blocks of rows narrow tiles are read in end at
// every row; and destinations at random places and strides and on lines
// and half-lines with strides of whole lines, where the streaming kernels
// stream. The source ends at an inaccessible page, and guard bytes lie
// around every output.
TEST_P(KernelCheck, TileGroups) {
    using quillon::kGroupBytes;
    const char* const moves[] = {"copy", "split", "swap"};
    std::mt19937 gen(909);
    int checked = 0;
    for (int move = 0; move < quillon::kTileMoves; ++move) {
        const bool split = move == quillon::kMoveSplit;
        const int outBytes = split ? kGroupBytes / 2 : kGroupBytes;
        for (int w = 0; w < quillon::kGroupWidths; ++w) {
            const quillon::DetileGroupsFn scalar = scalar_.detileGroups[move][w];
            for (const bool stream : {false, true}) {
                const quillon::DetileGroupsFn simd =
                    stream ? simd_.detileGroupsStream[move][w] : simd_.detileGroups[move][w];
                if (!installs(scalar, simd)) continue;
                ++checked;
                for (const int tileRows : {1, 2, 3, 4, 5, 8, 16, 32, 40, 128}) {
                    for (const int groups : {1, 2, 5}) {
                        const qtest::GuardedBuffer src(
                            qtest::randomBytes(size_t(groups) * kGroupBytes * tileRows, gen()));
                        const int bytes = groups * outBytes;
                        const int line = (bytes + 63) / 64 * 64;
                        for (const auto& [row, rows] : rowRuns(tileRows)) {
                            // {offset, stride} of each output: on lines, on
                            // half-lines and anywhere.
                            const int some = int(gen() % 3);
                            const int shapes[][4] = {
                                {0, line + 64 * some, 0, line + 64 * (2 - some)},
                                {32, line + 32, 32, line + 96},
                                {int(gen() % 64), bytes + int(gen() % 100), int(gen() % 64),
                                 bytes + int(gen() % 100)},
                            };
                            for (const auto& shape : shapes) {
                                GroupOutput want(shape[0], shape[1], rows, bytes);
                                GroupOutput got(shape[0], shape[1], rows, bytes);
                                GroupOutput want2(shape[2], shape[3], rows, bytes);
                                GroupOutput got2(shape[2], shape[3], rows, bytes);
                                scalar(src.data(), groups, tileRows, row, rows, want.at, shape[1],
                                       split ? want2.at : nullptr, shape[3]);
                                simd(src.data(), groups, tileRows, row, rows, got.at, shape[1],
                                     split ? got2.at : nullptr, shape[3]);
                                simd_.finishStreams();
                                const std::string at =
                                    std::string(levelName()) + ", " + moves[move] + ", width " +
                                    std::to_string(quillon::groupTileWidth(w)) +
                                    (stream ? ", streaming" : "") + ", tile rows " +
                                    std::to_string(tileRows) + ", groups " +
                                    std::to_string(groups) + ", rows " + std::to_string(row) +
                                    " + " + std::to_string(rows) + ", offsets " +
                                    std::to_string(shape[0]) + ", " + std::to_string(shape[2]) +
                                    ", strides " + std::to_string(shape[1]) + ", " +
                                    std::to_string(shape[3]);
                                ASSERT_EQ(got.window(), want.window()) << at;
                                ASSERT_EQ(got2.window(), want2.window()) << at << ", second plane";
                            }
                        }
                    }
                }
            }
        }
    }
    skipIfNoneChecked(checked, "group kernel");
}

// Whole frames on every route of convert, converted with scalar kernels only
// and with the level, from and to buffers shifted off any alignment. Buffers
// are generous: the layouts' own extents are checked elsewhere.
struct FrameSize {
    int width, height;
};

// 2051 x 35: rows long enough for the long-row copies, odd, and apart
// wherever a layout pads its rows.
constexpr FrameSize kFrames[] = {{1, 1},     {33, 7},      {130, 70},  {200, 129},
                                 {640, 480}, {1280, 720}, {1920, 1080}, {2051, 35}};

constexpr int kRoutes[][2] = {
    {NV12Tile, SP},    {NV12Tile, YUV420P}, {NV12Tile, YVU420P}, {YUV420P, SP},
    {YVU420P, SP},     {YUV420P, SP128M},   {YVU420P, SP128M},   {SP128M, YUV420P},
    {SP128M, YVU420P}, {YT, YUV420P},       {NV12Tile, RGB565},  {SP128M, RGB565},
};

TEST_P(KernelCheck, RouteFrames) {
    // The RGB565 routes run once with the standard table and once with one
    // they have to look up.
    const std::vector<uint8_t> standard = qtest::clampEntries();
    const std::vector<uint8_t> random = qtest::randomEntries(606);
    for (const FrameSize& f : kFrames) {
        // A picture padded to whole tiles suits every layout's reads.
        const size_t w = roundUp(f.width, 128), h = roundUp(f.height, 32);
        const std::vector<uint8_t> source = qtest::randomBytes(1 + 4 * w * h + 16384, 5);
        const size_t size = 3 + 4 * w * h;
        for (const auto& route : kRoutes) {
            if (!checksRoute(route[1])) continue;
            for (const std::vector<uint8_t>* entries : {&standard, &random}) {
                if (route[1] != RGB565 && entries == &random) continue;
                unsigned char* table = const_cast<uint8_t*>(entries->data()) - qtest::kTableLow;
                const bool tiled = route[0] == NV12Tile;
                // RGB565 pictures of the tiled route need a width divisible by 4.
                const int pitch = route[1] == RGB565 ? (f.width + 3) / 4 * 4 : f.width;
                const ColorConvertParams src =
                    qtest::record(route[0], tiled ? w : f.width, tiled ? h : f.height, f.width,
                                  f.height, const_cast<uint8_t*>(source.data()) + 1);
                // Once with the table's own thresholds, from a destination off
                // any alignment, and once with them lowered so that even small
                // frames go out through the streaming kernels, from a
                // destination on a cache line, where RGB565 rows stream.
                for (const bool stream : {false, true}) {
                    if (stream && f.width * f.height > 640 * 480) continue;
                    Kernels k = simd_;
                    if (stream) {
                        k.streamingBytes = 0;
                        k.rgb565StreamingBytes = 0;
                    }
                    const size_t shift = stream ? 0 : 3;
                    std::vector<uint8_t> want(size + 64, kGuard), got(size + 64, kGuard);
                    const auto at = [shift](std::vector<uint8_t>& v) {
                        const uintptr_t p = reinterpret_cast<uintptr_t>(v.data());
                        return v.data() + (64 - p % 64) % 64 + shift;
                    };
                    ColorConvertParams dst = qtest::record(route[1], pitch, f.height, f.width,
                                                           f.height, at(want), 64);
                    const std::string where =
                        std::string(levelName()) + " " + std::to_string(f.width) + "x" +
                        std::to_string(f.height) + " from format " + std::to_string(route[0]) +
                        " to " + std::to_string(route[1]) +
                        (entries == &random ? ", random table" : "") +
                        (stream ? ", streaming from a cache line" : "");
                    ASSERT_EQ(quillon::convertWith(scalar_, src, dst, table), 0) << where;
                    dst.buffer = at(got);
                    ASSERT_EQ(quillon::convertWith(k, src, dst, table), 0) << where;
                    ASSERT_EQ(std::vector<uint8_t>(at(got) - shift, at(got) + size),
                              std::vector<uint8_t>(at(want) - shift, at(want) + size))
                        << where;
                }
            }
        }
    }
}

// A frame on either side of each streaming threshold: the table's
// thresholds set one byte under the picture's bytes written (the picture's
// own, whatever the destination's padding), at them and one byte over, so
// that the frame goes out both ways whichever side the edge itself falls
// on. The destination starts on a cache line, where RGB565 rows stream.
TEST_P(KernelCheck, ThresholdEdges) {
    const std::vector<uint8_t> standard = qtest::clampEntries();
    unsigned char* table = const_cast<uint8_t*>(standard.data()) - qtest::kTableLow;
    for (const FrameSize& f : {FrameSize{130, 70}, FrameSize{201, 33}}) {
        const size_t w = roundUp(f.width, 128), h = roundUp(f.height, 32);
        const std::vector<uint8_t> source = qtest::randomBytes(1 + 4 * w * h + 16384, 9);
        const size_t size = 3 + 4 * w * h;
        const int64_t chroma = int64_t{2} * ((f.width + 1) / 2) * ((f.height + 1) / 2);
        for (const auto& route : kRoutes) {
            if (!checksRoute(route[1])) continue;
            const bool tiled = route[0] == NV12Tile;
            const int64_t written = route[1] == RGB565 ? int64_t{2} * f.width * f.height
                                                       : int64_t{f.width} * f.height + chroma;
            const ColorConvertParams src =
                qtest::record(route[0], tiled ? w : f.width, tiled ? h : f.height, f.width,
                              f.height, const_cast<uint8_t*>(source.data()) + 1);
            for (const int64_t edge : {written - 1, written, written + 1}) {
                Kernels k = simd_;
                k.streamingBytes = edge;
                k.rgb565StreamingBytes = static_cast<size_t>(edge);
                // A line of guard bytes before the frame, and after it what
                // the generous size leaves.
                std::vector<uint8_t> want(size + 128, kGuard), got(size + 128, kGuard);
                const auto at = [](std::vector<uint8_t>& v) {
                    const uintptr_t p = reinterpret_cast<uintptr_t>(v.data());
                    return v.data() + (64 - p % 64) % 64 + 64;
                };
                // RGB565 pictures of the tiled route need a width divisible by 4.
                const int pitch = route[1] == RGB565 ? (f.width + 3) / 4 * 4 : f.width;
                ColorConvertParams dst =
                    qtest::record(route[1], pitch, f.height, f.width, f.height, at(want), 64);
                const std::string where =
                    std::string(levelName()) + " " + std::to_string(f.width) + "x" +
                    std::to_string(f.height) + " from format " + std::to_string(route[0]) + " to " +
                    std::to_string(route[1]) + ", threshold " + std::to_string(edge) + " for " +
                    std::to_string(written) + " bytes written";
                ASSERT_EQ(quillon::convertWith(scalar_, src, dst, table), 0) << where;
                dst.buffer = at(got);
                ASSERT_EQ(quillon::convertWith(k, src, dst, table), 0) << where;
                ASSERT_EQ(std::vector<uint8_t>(at(got) - 64, at(got) + size),
                          std::vector<uint8_t>(at(want) - 64, at(want) + size))
                    << where;
            }
        }
    }
}

// Frames too large to stay in the caches go out through the streaming
// kernels; de-tiled planes in whole lines when their rows start on 16-byte
// boundaries, as from any allocator, and the ordinary way otherwise.
TEST_P(KernelCheck, LargeFrames) {
    if (!installsCopying()) GTEST_SKIP() << levelName() << " installs no copying kernel";
    for (const FrameSize& f : {FrameSize{3840, 2160}, FrameSize{3000, 2002}}) {
        const size_t w = roundUp(f.width, 128), h = roundUp(f.height, 32);
        const std::vector<uint8_t> source = qtest::randomBytes(4 * w * h + 16384 + 64, 7);
        const size_t size = 4 * w * h + 128;
        for (const auto& route : kRoutes) {
            if (route[1] == RGB565) continue;
            const bool tiled = route[0] == NV12Tile;
            for (const int misalign : {16, 3}) {
                if (!tiled && misalign != 16) continue;
                std::vector<uint8_t> want(size, kGuard), got(size, kGuard);
                const auto into = [misalign](std::vector<uint8_t>& v) {
                    const uintptr_t p = reinterpret_cast<uintptr_t>(v.data());
                    return v.data() + (64 - p % 64) % 64 + misalign;
                };
                const ColorConvertParams src =
                    qtest::record(route[0], tiled ? w : f.width, tiled ? h : f.height, f.width,
                                  f.height, const_cast<uint8_t*>(source.data()) + 16);
                ColorConvertParams dst =
                    qtest::record(route[1], f.width, f.height, f.width, f.height, into(want), 64);
                const std::string at = std::string(levelName()) + " " +
                                       std::to_string(f.width) + "x" + std::to_string(f.height) +
                                       " from format " + std::to_string(route[0]) + " to " +
                                       std::to_string(route[1]) + ", " + std::to_string(misalign) +
                                       " bytes into a line";
                ASSERT_EQ(quillon::convertWith(scalar_, src, dst, nullptr), 0) << at;
                dst.buffer = into(got);
                ASSERT_EQ(quillon::convertWith(simd_, src, dst, nullptr), 0) << at;
                // From the line before the frame, guards included.
                const auto frame = [&](std::vector<uint8_t>& v) {
                    return std::vector<uint8_t>(into(v) - misalign, into(v) + size - 128);
                };
                ASSERT_EQ(frame(got), frame(want)) << at;
            }
        }
    }
}

constexpr unsigned kUpToAvx2 = quillon::kLevelSse2 | quillon::kLevelAvx2;

INSTANTIATE_TEST_SUITE_P(
    Levels, KernelCheck,
    testing::Combine(
        testing::Values(Level{quillon::kLevelSse2, quillon::kLevelSse2, "SSE2"},
                        Level{quillon::kLevelAvx2, kUpToAvx2, "AVX2"},
                        Level{quillon::kLevelAvx512, kUpToAvx2 | quillon::kLevelAvx512, "AVX512"},
                        // Fast string moves change the vector levels' copies
                        // and install nothing alone.
                        Level{quillon::kLevelErms, kUpToAvx2 | quillon::kLevelErms, "ERMS"},
                        Level{quillon::kLevelNeon, quillon::kLevelNeon, "NEON"}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<Level, bool>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "_Cumulative" : "_Alone");
    });

}  // namespace
