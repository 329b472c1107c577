// Tiled frames to RGB565, against pictures laid out by the test-side tiler.
#include <gtest/gtest.h>
#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "quillon.h"
#include "rgb/clamp_table.h"
#include "support/guarded_buffer.h"
#include "support/records.h"
#include "support/tiler.h"

namespace {

using qtest::kUntouched;
using qtest::roundUp;

using qtest::GuardedBuffer;
using qtest::GuardedTable;
using qtest::TableChoice;

// A picture of width x height with a chroma pair for every 2 x 2 pixels, the
// last column and row of an odd size included, laid out in tiles.
struct TiledPicture {
    size_t width, height;
    size_t chromaWidth;  // width rounded up to whole pairs
    std::vector<uint8_t> luma, chroma;
    size_t chromaPlane;  // where the chroma tiles start
    std::vector<uint8_t> frame;
};

TiledPicture makePicture(int width, int height) {
    TiledPicture p;
    p.width = width;
    p.height = height;
    p.chromaWidth = roundUp(width, 2);
    const int chromaRows = (height + 1) / 2;
    p.luma = qtest::randomBytes(p.width * height, width * 7 + height);
    p.chroma = qtest::randomBytes(p.chromaWidth * chromaRows, width * 11 + height);
    const std::vector<uint8_t> lumaTiles = qtest::tilePlane(p.luma.data(), width, height, 0x11);
    const std::vector<uint8_t> chromaTiles =
        qtest::tilePlane(p.chroma.data(), int(p.chromaWidth), chromaRows, 0x22);
    // The chroma tiles start on the first 8192-byte boundary after the luma
    // tiles, and the frame ends at the last byte a conversion may read.
    p.chromaPlane = roundUp(lumaTiles.size(), 8192);
    const size_t end =
        std::max(qtest::tiledReadEnd(width, height, height),
                 p.chromaPlane + qtest::tiledReadEnd(int(p.chromaWidth), chromaRows, chromaRows));
    p.frame.assign(p.chromaPlane + chromaTiles.size(), 0x33);
    std::copy(lumaTiles.begin(), lumaTiles.end(), p.frame.begin());
    std::copy(chromaTiles.begin(), chromaTiles.end(), p.frame.begin() + p.chromaPlane);
    p.frame.resize(end);
    return p;
}

// The packed picture, pixel by pixel by the rule of tiled frames.
std::vector<uint8_t> expectedPicture(const TiledPicture& p, const GuardedTable& table) {
    std::vector<uint8_t> out(2 * p.width * p.height, kUntouched);
    for (size_t y = 0; y < p.height; ++y) {
        const uint8_t* pairs = p.chroma.data() + y / 2 * p.chromaWidth;
        for (size_t x = 0; x < p.width; ++x) {
            qtest::putPixel(out, 2 * (y * p.width + x),
                            qtest::tiledPixel(p.luma[y * p.width + x], pairs[x & ~size_t{1}],
                                              pairs[x | 1], table));
        }
    }
    return out;
}

struct PictureCase {
    const char* name;
    int width, height;
};

const PictureCase kPictures[] = {
    {"OneTile", 64, 32},             // chroma at 8192, not 4096
    {"PartialTiles", 100, 50},       // one linear chroma tile row
    {"OddColumns", 130, 70},         // unread fourth column; last luma row linear
    {"OneRowInLastTile", 200, 129},  // linear last rows in both planes
    {"OnePixel", 1, 1},
    {"OddWidth", 33, 7},
    {"ChromaRowsPaired", 129, 65},  // three luma tile rows, two chroma, paired
    {"ZOrderFlips", 384, 160},      // three blocks per pair of tile rows
};

class TiledToRgbTest : public testing::TestWithParam<std::tuple<PictureCase, TableChoice>> {};

// Converts directly with a clamp table, and through convert with a random
// one.
TEST_P(TiledToRgbTest, ConvertsThePicture) {
    const PictureCase& c = std::get<0>(GetParam());
    const TableChoice& choice = std::get<1>(GetParam());
    GuardedTable table(choice.random ? qtest::randomEntries(99) : qtest::clampEntries(),
                       choice.guard);
    const TiledPicture p = makePicture(c.width, c.height);
    GuardedBuffer source(p.frame);
    GuardedBuffer dst(2 * p.width * p.height, kUntouched);

    ColorConvertParams s = qtest::record(NV12Tile, 4, 4, c.width, c.height, source.data());
    ColorConvertParams d = qtest::record(RGB565, 12, 7, c.width, c.height, dst.data());
    // The frame's width and height, the destination's height and the unread
    // fields change nothing: the geometry follows from the crop size.
    s.cropRight = s.cropBottom = s.reserved = 0x5A5A;
    d.cropRight = d.cropBottom = d.reserved = 999;
    s.planeAlignment = d.planeAlignment = 7;
    if (choice.random) {
        EXPECT_EQ(convert(s, d, table.entry0()), 0);
    } else {
        s.format = d.format = static_cast<ColorConvertFormat>(0);
        EXPECT_EQ(convertNV12Tile(s, d, table.entry0()), 0);
    }

    EXPECT_EQ(dst.bytes(), expectedPicture(p, table));
    EXPECT_TRUE(dst.canariesIntact());
    EXPECT_EQ(source.bytes(), p.frame);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, TiledToRgbTest,
    testing::Combine(testing::ValuesIn(kPictures), testing::ValuesIn(qtest::kTableChoices)),
    [](const testing::TestParamInfo<std::tuple<PictureCase, TableChoice>>& info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

class DetiledRowsTest : public testing::TestWithParam<PictureCase> {};

// The tile by tile conversion gives the rows that de-tiling to SP and then
// converting row by row gives. De-tiling copies chroma only for complete
// pairs of rows and columns, so the rows compared are those with a chroma
// row of their own, and the widths are even.
TEST_P(DetiledRowsTest, MatchesTheRowRoutine) {
    const PictureCase& c = GetParam();
    GuardedTable table(qtest::randomEntries(3), GuardedTable::kAfter);
    const TiledPicture p = makePicture(c.width, c.height);
    GuardedBuffer source(p.frame);
    GuardedBuffer tiled(2 * p.width * p.height, kUntouched);
    ASSERT_EQ(convertNV12Tile(qtest::record(NV12Tile, 0, 0, c.width, c.height, source.data()),
                              qtest::record(RGB565, 0, 0, c.width, c.height, tiled.data()),
                              table.entry0()),
              0);

    // With the frame's width and height as whole tiles, de-tiling finds the
    // chroma tiles where the tile counts put them.
    const size_t W = p.width;
    const size_t chromaRows = p.height / 2;
    std::vector<uint8_t> sp(W * p.height + W * chromaRows);
    ASSERT_EQ(convert(qtest::record(NV12Tile, roundUp(W, 128), roundUp(p.height, 32), W, p.height,
                                    source.data()),
                      qtest::record(SP, 0, 0, 0, 0, sp.data(), 1), nullptr),
              0);
    const size_t rows = 2 * chromaRows;
    std::vector<uint8_t> byRows(2 * W * rows, kUntouched);
    unsigned char* out = byRows.data();
    for (size_t y = 0; y < rows; ++y) {
        nv12TileComputeRGB(&out, sp.data() + W * p.height + y / 2 * W, sp.data() + y * W, W, 2 * W,
                           table.entry0());
    }
    EXPECT_EQ(out, byRows.data() + byRows.size());
    EXPECT_EQ(std::vector<uint8_t>(tiled.data(), tiled.data() + byRows.size()), byRows);
}

INSTANTIATE_TEST_SUITE_P(Pictures, DetiledRowsTest,
                         testing::Values(kPictures[0], kPictures[1], kPictures[2], kPictures[3],
                                         kPictures[7]),
                         [](const testing::TestParamInfo<PictureCase>& info) {
                             return std::string(info.param.name);
                         });

struct RefusalCase {
    const char* name;
    void (*adjust)(ColorConvertParams& src, ColorConvertParams& dst);
    int status;  // nothing is written either way
};

class TiledToRgbRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(TiledToRgbRefusalTest, WritesNothing) {
    const RefusalCase& c = GetParam();
    GuardedTable table(qtest::clampEntries(), GuardedTable::kAfter);
    GuardedBuffer source(2 * 8192, 0x44);
    GuardedBuffer dst(2 * 64 * 32, kUntouched);
    ColorConvertParams s = qtest::record(NV12Tile, 64, 32, 64, 32, source.data());
    ColorConvertParams d = qtest::record(RGB565, 64, 32, 64, 32, dst.data());
    c.adjust(s, d);
    EXPECT_EQ(convertNV12Tile(s, d, table.entry0()), c.status);
    EXPECT_EQ(convert(s, d, table.entry0()), c.status);
    EXPECT_EQ(dst.bytes(), std::vector<uint8_t>(dst.size(), kUntouched));
}

using P = ColorConvertParams;

INSTANTIATE_TEST_SUITE_P(
    Requests, TiledToRgbRefusalTest,
    testing::Values(
        RefusalCase{"DestinationWidth66", [](P&, P& d) { d.width = 66; }, -1},
        RefusalCase{"OddSourceLeft", [](P& s, P&) { s.cropLeft = 1; }, -1},
        // The geometry comes from the crop size alone: no origin but (0, 0).
        RefusalCase{"EvenSourceLeft", [](P& s, P&) { s.cropLeft = 2; }, -1},
        RefusalCase{"SourceTop", [](P& s, P&) { s.cropTop = 1; }, -1},
        RefusalCase{"DestinationLeft", [](P&, P& d) { d.cropLeft = 4; }, -1},
        RefusalCase{"DestinationTop", [](P&, P& d) { d.cropTop = 2; }, -1},
        RefusalCase{"OriginInHighBits", [](P& s, P&) { s.cropTop = 1ull << 32; }, -1},
        RefusalCase{"WidthsDiffer", [](P& s, P&) { s.cropWidth = 32; }, -1},
        RefusalCase{"HeightsDiffer", [](P&, P& d) { d.cropHeight = 31; }, -1},
        RefusalCase{"ZeroWidth", [](P& s, P& d) { s.cropWidth = d.cropWidth = 0; }, 0},
        RefusalCase{"ZeroHeight", [](P& s, P& d) { s.cropHeight = d.cropHeight = 0; }, 0},
        RefusalCase{"CropWidthReachesLimit",
                    [](P& s, P& d) { s.cropWidth = d.cropWidth = 1ull << 31; }, -1},
        RefusalCase{"CropHeightHighBits",
                    [](P& s, P& d) { s.cropHeight = d.cropHeight = (1ull << 32) + 32; }, -1},
        RefusalCase{"PictureReachesLimit",
                    [](P& s, P& d) {
                        s.cropWidth = d.cropWidth = d.width = 32768;
                        s.cropHeight = d.cropHeight = 32768;
                    },
                    -1},
        // One pixel per row, but every 32 rows take two whole tiles.
        RefusalCase{"TiledSourceReachesLimit",
                    [](P& s, P& d) {
                        s.cropWidth = d.cropWidth = 1;
                        s.cropHeight = d.cropHeight = 1 << 24;
                    },
                    -1}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
