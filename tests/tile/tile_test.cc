// De-tiling of single tiles and whole planes, against the test-side tiler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernels/kernels.h"
#include "support/guarded_buffer.h"
#include "support/tiler.h"
#include "core/tile_walker.h"

namespace {

using qtest::kUntouched;

using qtest::GuardedBuffer;
using quillon::kScanCopy;
using quillon::kScanSplit;
using quillon::kScanSplitSwapped;

// `count` destination bytes from `dst` on receive tile bytes from `tileStart`,
// `tileStep` apart.
struct ByteRun {
    int dst;
    int tileStart;
    int count;
    int tileStep;
};

struct ScanCase {
    const char* name;
    int bytesPerRow, rows, offset, stride, planeHeight, mode;
    int linearSize;
    std::vector<ByteRun> runs;
};

class ScanTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, WritesExactlyTheListedBytes) {
    const ScanCase& c = GetParam();
    const std::vector<uint8_t> tile = qtest::randomBytes(2048, 7);
    GuardedBuffer linear(c.linearSize, kUntouched);
    std::vector<uint8_t> expected(c.linearSize, kUntouched);
    for (const ByteRun& r : c.runs) {
        for (int i = 0; i < r.count; ++i) expected[r.dst + i] = tile[r.tileStart + i * r.tileStep];
    }
    quillon::scan(quillon::chooseKernels(quillon::kScalarOnly), tile.data(), c.bytesPerRow, c.rows,
                  linear.data(), c.offset, c.stride, c.planeHeight, c.mode);
    EXPECT_EQ(linear.bytes(), expected);
    EXPECT_TRUE(linear.canariesIntact());
}

// The second plane of a split starts (planeHeight * stride) / 2 bytes after
// the first; rows land at (i * stride) / 2 from the tile's place offset / 2.
INSTANTIATE_TEST_SUITE_P(
    Tiles, ScanTest,
    testing::Values(ScanCase{"CopyNarrowColumn",
                             2,
                             3,
                             4288,
                             130,
                             35,
                             kScanCopy,
                             4550,
                             {{4288, 0, 2, 1}, {4418, 64, 2, 1}, {4548, 128, 2, 1}}},
                    ScanCase{"SplitNarrowColumn",
                             2,
                             3,
                             4288,
                             130,
                             35,
                             kScanSplit,
                             4550,
                             {{2144, 0, 1, 1},
                              {2209, 64, 1, 1},
                              {2274, 128, 1, 1},
                              {4419, 1, 1, 1},
                              {4484, 65, 1, 1},
                              {4549, 129, 1, 1}}},
                    ScanCase{"SplitSwappedNarrowColumn",
                             2,
                             3,
                             4288,
                             130,
                             35,
                             kScanSplitSwapped,
                             4550,
                             {{2144, 1, 1, 1},
                              {2209, 65, 1, 1},
                              {2274, 129, 1, 1},
                              {4419, 0, 1, 1},
                              {4484, 64, 1, 1},
                              {4549, 128, 1, 1}}},
                    // Odd stride: planar rows alternate 16 and 17 bytes apart and the
                    // byte between them (32, 65, 98, 131) keeps its value; the odd last
                    // byte of each tile row is not copied.
                    ScanCase{"SplitOddStride",
                             33,
                             4,
                             0,
                             33,
                             4,
                             kScanSplit,
                             132,
                             {{0, 0, 16, 2},
                              {16, 64, 16, 2},
                              {33, 128, 16, 2},
                              {49, 192, 16, 2},
                              {66, 1, 16, 2},
                              {82, 65, 16, 2},
                              {99, 129, 16, 2},
                              {115, 193, 16, 2}}},
                    ScanCase{
                        "SplitSingleByteRowsWriteNothing", 1, 32, 0, 64, 32, kScanSplit, 2048, {}}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// A whole tile into rows that start off any 16-byte boundary.
TEST(ScanTest, CopyFullTileToUnalignedRows) {
    const std::vector<uint8_t> tile = qtest::randomBytes(2048, 9);
    const int stride = 67;
    GuardedBuffer linear(stride * 31 + 64, kUntouched);
    quillon::scan(quillon::chooseKernels(quillon::kScalarOnly), tile.data(), 64, 32, linear.data(),
                  0, stride, 32, kScanCopy);
    for (int i = 0; i < 32; ++i) {
        for (int j = 0; j < stride && i * stride + j < static_cast<int>(linear.size()); ++j) {
            const uint8_t want = j < 64 ? tile[i * 64 + j] : kUntouched;
            ASSERT_EQ(linear.data()[i * stride + j], want) << "row " << i << " byte " << j;
        }
    }
}

struct PlaneCase {
    int width;
    int storedRows;
    int rows;
};

std::string planeName(const PlaneCase& c, int mode) {
    const char* m = mode == kScanCopy ? "Copy" : mode == kScanSplit ? "Split" : "SplitSwapped";
    return std::to_string(c.width) + "x" + std::to_string(c.rows) + "of" +
           std::to_string(c.storedRows) + m;
}

class PlaneTest : public testing::TestWithParam<std::tuple<PlaneCase, int>> {};

// What a linear plane must hold after de-tiling `rows` rows of `plane`.
std::vector<uint8_t> expectedPlane(const std::vector<uint8_t>& plane, int width, int rows, int mode,
                                   size_t size) {
    std::vector<uint8_t> out(size, kUntouched);
    const size_t second = static_cast<size_t>(rows) * width / 2;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* row = plane.data() + static_cast<size_t>(y) * width;
        if (mode == kScanCopy) {
            std::copy(row, row + width, out.begin() + static_cast<size_t>(y) * width);
            continue;
        }
        const size_t start = static_cast<size_t>(y) * width / 2;
        for (int j = 0; j < width / 2; ++j) {
            const uint8_t a = row[2 * j];
            const uint8_t b = row[2 * j + 1];
            out[start + j] = mode == kScanSplit ? a : b;
            out[second + start + j] = mode == kScanSplit ? b : a;
        }
    }
    return out;
}

TEST_P(PlaneTest, MatchesTheLinearPlane) {
    const PlaneCase c = std::get<0>(GetParam());
    const int mode = std::get<1>(GetParam());
    const std::vector<uint8_t> plane =
        qtest::randomBytes(static_cast<size_t>(c.width) * c.storedRows, c.width * 131 + c.rows);
    std::vector<uint8_t> tiled = qtest::tilePlane(plane.data(), c.width, c.storedRows, 0x5A);
    // The source ends at the last byte the walk may read, so a read of any
    // later stored byte faults on the guard page.
    tiled.resize(qtest::tiledReadEnd(c.width, c.storedRows, c.rows));
    GuardedBuffer source(tiled);
    const size_t size = static_cast<size_t>(c.width) * c.rows;
    GuardedBuffer linear(size, kUntouched);

    quillon::putInPlace(quillon::chooseKernels(quillon::kScalarOnly), c.width, c.storedRows, c.rows,
                        source.data(), linear.data(), mode);

    EXPECT_EQ(linear.bytes(), expectedPlane(plane, c.width, c.rows, mode, size));
    EXPECT_EQ(source.bytes(), tiled);
    EXPECT_TRUE(linear.canariesIntact());
}

INSTANTIATE_TEST_SUITE_P(
    Planes, PlaneTest,
    testing::Combine(
        testing::Values(PlaneCase{64, 32, 32},     // one tile; its stored neighbour unread
                        PlaneCase{64, 33, 33},     // second tile row is the pair's lower row
                        PlaneCase{100, 50, 50},    // partial column and rows
                        PlaneCase{130, 70, 70},    // odd tile columns, unpaired last row
                        PlaneCase{200, 129, 129},  // unpaired last row of one plane row
                        PlaneCase{1, 1, 1}, PlaneCase{2, 1, 1}, PlaneCase{33, 4, 4},
                        PlaneCase{128, 64, 64},  // exactly one block
                        PlaneCase{129, 96, 96}, PlaneCase{256, 97, 97},
                        PlaneCase{384, 160, 160},  // three blocks per pair, Z order flips
                        // Fewer rows copied than stored: the pairing follows
                        // the stored rows.
                        PlaneCase{200, 33, 32}, PlaneCase{300, 97, 96}, PlaneCase{64, 31, 30},
                        PlaneCase{0, 10, 10}, PlaneCase{10, 0, 0}),
        testing::Values(kScanCopy, kScanSplit, kScanSplitSwapped)),
    [](const testing::TestParamInfo<std::tuple<PlaneCase, int>>& info) {
        return planeName(std::get<0>(info.param), std::get<1>(info.param));
    });

// Streamed, each line of a copied plane is written at once, the first and
// last columns' partial lines apart; where a row starts in its line decides
// which bytes those are. The streamed plane must be the same.
TEST(StreamedPlane, MatchesTheLinearPlane) {
    for (const unsigned levels : {quillon::kScalarOnly, quillon::kAllLevels}) {
        const quillon::Kernels k = quillon::chooseKernels(levels);
        for (const PlaneCase& c :
             {PlaneCase{64, 32, 32}, PlaneCase{128, 64, 64}, PlaneCase{192, 97, 97},
              PlaneCase{384, 160, 150}, PlaneCase{130, 70, 70}}) {
            for (const int mode : {kScanCopy, kScanSplit}) {
                for (const int misalign : {0, 16, 48, 8}) {
                    const std::vector<uint8_t> plane = qtest::randomBytes(
                        static_cast<size_t>(c.width) * c.storedRows, c.width + misalign);
                    const std::vector<uint8_t> tiled =
                        qtest::tilePlane(plane.data(), c.width, c.storedRows, 0x5A);
                    const size_t size = static_cast<size_t>(c.width) * c.rows;
                    // Two lines of untouched bytes on each side.
                    std::vector<uint8_t> area(size + 4 * 64 + 64, kUntouched);
                    const uintptr_t p = reinterpret_cast<uintptr_t>(area.data());
                    uint8_t* linear = area.data() + (64 - p % 64) % 64 + 128 + misalign;
                    quillon::putInPlace(k, c.width, c.storedRows, c.rows, tiled.data(), linear,
                                        mode, true);
                    k.finishStreams();
                    std::vector<uint8_t> want(area.size(), kUntouched);
                    const std::vector<uint8_t> expected =
                        expectedPlane(plane, c.width, c.rows, mode, size);
                    std::copy(expected.begin(), expected.end(),
                              want.begin() + (linear - area.data()));
                    EXPECT_EQ(area, want) << planeName(c, mode) << ", " << misalign
                                          << " bytes into a line, levels " << levels;
                }
            }
        }
    }
}

TEST(TiledPlaneBytes, CountsWholeStoredTiles) {
    EXPECT_EQ(quillon::tiledPlaneBytes(0, 0), 0);
    EXPECT_EQ(quillon::tiledPlaneBytes(64, 32), 4096);    // columns stored in pairs
    EXPECT_EQ(quillon::tiledPlaneBytes(130, 70), 24576);  // 4 columns x 3 rows
    EXPECT_EQ(quillon::tiledPlaneBytes(1280, 720), 1280 * 736);
}

}  // namespace
