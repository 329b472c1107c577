// SP128M frames to RGB565: regions, chroma rows, rejections.
#include <gtest/gtest.h>
#include <stdint.h>

#include <memory>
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

struct RegionCase {
    const char* name;
    size_t width, height;  // the source frame's
    size_t cropWidth, cropHeight;
    size_t left, top;  // in the source
    size_t pitch;      // the destination's width
    size_t dstLeft, dstTop;
};

class Sp128mToRgbTest : public testing::TestWithParam<std::tuple<RegionCase, TableChoice>> {};

// Converts directly with a clamp table, and through convert with a random
// one, so the route and the table's use are both checked.
TEST_P(Sp128mToRgbTest, ConvertsTheRegion) {
    const RegionCase& c = std::get<0>(GetParam());
    const TableChoice& choice = std::get<1>(GetParam());
    GuardedTable table(choice.random ? qtest::randomEntries(77) : qtest::clampEntries(),
                       choice.guard);

    const size_t stride = roundUp(c.width, 128);
    const size_t chromaPlane = roundUp(c.height, 32) * stride;
    const size_t lastRow = c.top + c.cropHeight - 1;
    // The source ends with the last pair read: that of the last row's chroma
    // row, a whole pair even for an odd width.
    const size_t sourceSize = chromaPlane + lastRow / 2 * stride + c.left + roundUp(c.cropWidth, 2);
    const std::vector<uint8_t> frame = qtest::randomBytes(sourceSize, 31);
    GuardedBuffer source(frame);
    const size_t dstSize = 2 * ((c.dstTop + c.cropHeight - 1) * c.pitch + c.dstLeft + c.cropWidth);
    GuardedBuffer dst(dstSize, kUntouched);

    std::vector<uint8_t> expected(dstSize, kUntouched);
    for (size_t i = 0; i < c.cropHeight; ++i) {
        const size_t y = c.top + i;
        const size_t luma = y * stride + c.left;
        const size_t pairs = chromaPlane + y / 2 * stride + c.left;  // the pair of rows y is in
        for (size_t j = 0; j < c.cropWidth; ++j) {
            const uint16_t pixel = qtest::sp128mPixel(
                frame[luma + j], frame[pairs + (j & ~size_t{1})], frame[pairs + (j | 1)], table);
            qtest::putPixel(expected, 2 * ((c.dstTop + i) * c.pitch + c.dstLeft + j), pixel);
        }
    }

    ColorConvertParams s =
        qtest::record(SP128M, c.width, c.height, c.cropWidth, c.cropHeight, source.data());
    s.cropLeft = c.left;
    s.cropTop = c.top;
    ColorConvertParams d = qtest::record(RGB565, c.pitch, 3, c.cropWidth, c.cropHeight, dst.data());
    d.cropLeft = c.dstLeft;
    d.cropTop = c.dstTop;
    // Unread fields, the high halves of the frame size, the destination's
    // height and the format codes change nothing.
    s.width |= 0x5500000000000000ull;
    s.height |= 0x0000000700000000ull;
    s.cropRight = s.cropBottom = s.reserved = 0xABCDEF;
    d.height = 0xFFFFFFFFull;
    d.cropRight = d.cropBottom = d.reserved = 12345;
    d.planeAlignment = 3;
    if (choice.random) {
        EXPECT_EQ(convert(s, d, table.entry0()), 0);
    } else {
        s.format = d.format = static_cast<ColorConvertFormat>(9);
        EXPECT_EQ(convertSP128MtoRGB(s, d, table.entry0()), 0);
    }

    EXPECT_EQ(dst.bytes(), expected);
    EXPECT_TRUE(dst.canariesIntact());
    EXPECT_EQ(source.bytes(), frame);
}

INSTANTIATE_TEST_SUITE_P(
    Regions, Sp128mToRgbTest,
    testing::Combine(testing::Values(
                         // Stride 128, 64 luma rows, chroma at 8192; an odd top row makes
                         // rows 3 and 4 share chroma row 1 and rows 5 and 6 chroma row 2;
                         // the odd width writes its last pixel alone.
                         RegionCase{"OddTopOddWidth", 100, 50, 7, 4, 4, 3, 30, 2, 1},
                         RegionCase{"EvenTopOddHeight", 100, 50, 9, 5, 0, 2, 16, 3,
                                    0},  // odd dst left
                         RegionCase{"OddTopSingleRow", 64, 64, 10, 1, 6, 63, 10, 0, 0},
                         RegionCase{"WholeFrame", 64, 32, 64, 32, 0, 0, 64, 0, 0},
                         RegionCase{"StrideExactly128", 128, 32, 128, 32, 0, 0, 128, 0, 0},
                         RegionCase{"StrideAndRowsRoundUp", 129, 33, 129, 33, 0, 0, 129, 0, 0},
                         RegionCase{"OnePixel", 1, 1, 1, 1, 0, 0, 1, 0, 0},
                         RegionCase{"InnerRegion", 200, 130, 151, 97, 10, 33, 160, 5, 7}),
                     testing::ValuesIn(qtest::kTableChoices)),
    [](const testing::TestParamInfo<std::tuple<RegionCase, TableChoice>>& info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

struct RefusalCase {
    const char* name;
    void (*adjust)(ColorConvertParams& src, ColorConvertParams& dst);
    int status;  // nothing is written either way
};

class Sp128mToRgbRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(Sp128mToRgbRefusalTest, WritesNothing) {
    const RefusalCase& c = GetParam();
    GuardedTable table(qtest::clampEntries(), GuardedTable::kAfter);
    GuardedBuffer source(8192 + 4096, 0x44);
    GuardedBuffer dst(4096, kUntouched);
    ColorConvertParams s = qtest::record(SP128M, 64, 32, 32, 16, source.data());
    ColorConvertParams d = qtest::record(RGB565, 64, 32, 32, 16, dst.data());
    c.adjust(s, d);
    EXPECT_EQ(convertSP128MtoRGB(s, d, table.entry0()), c.status);
    EXPECT_EQ(convert(s, d, table.entry0()), c.status);  // passed on as it is
    EXPECT_EQ(dst.bytes(), std::vector<uint8_t>(4096, kUntouched));
}

using P = ColorConvertParams;

INSTANTIATE_TEST_SUITE_P(
    Requests, Sp128mToRgbRefusalTest,
    testing::Values(
        RefusalCase{"OddSourceLeft", [](P& s, P&) { s.cropLeft = 1; }, -1},
        RefusalCase{"WidthsDiffer", [](P& s, P&) { s.cropWidth = 64; }, -1},
        RefusalCase{"HeightsDiffer", [](P&, P& d) { d.cropHeight = 15; }, -1},
        RefusalCase{"ZeroWidth", [](P& s, P& d) { s.cropWidth = d.cropWidth = 0; }, 0},
        RefusalCase{"ZeroHeight", [](P& s, P& d) { s.cropHeight = d.cropHeight = 0; }, 0},
        RefusalCase{"CropWidthReachesLimit",
                    [](P& s, P& d) { s.cropWidth = d.cropWidth = 1ull << 31; }, -1},
        // Read whole, the size is 2^32 + 16, not 16.
        RefusalCase{"CropHeightHighBits",
                    [](P& s, P& d) { s.cropHeight = d.cropHeight = (1ull << 32) + 16; }, -1},
        // Rounded up in 32 bits these would wrap to 0.
        RefusalCase{"WidthRoundingOverflows", [](P& s, P&) { s.width = 0xFFFFFF90u; }, -1},
        RefusalCase{"HeightRoundingOverflows", [](P& s, P&) { s.height = 0xFFFFFFF0u; }, -1},
        RefusalCase{"ChromaPlaneReachesLimit",
                    [](P& s, P&) {
                        s.width = 65536;
                        s.height = 32768;
                    },
                    -1},
        RefusalCase{"SourceRowsReachLimit", [](P& s, P&) { s.cropTop = 0x7FFFFFF0u; }, -1},
        RefusalCase{"NegativeSourceTop", [](P& s, P&) { s.cropTop = 0x80000000u; }, -1},
        RefusalCase{"NegativeSourceLeft", [](P& s, P&) { s.cropLeft = 0xFFFFFFFEu; }, -1},
        RefusalCase{"DestinationReachesLimit", [](P&, P& d) { d.width = 1u << 27; }, -1},
        RefusalCase{"NegativeDestinationLeft", [](P&, P& d) { d.cropLeft = 0xFFFFFFFFu; }, -1},
        RefusalCase{"NegativeDestinationWidth", [](P&, P& d) { d.width = 0x80000000u; }, -1}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
