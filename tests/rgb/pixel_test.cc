// The two pixel rules, the row and tile-block routines and the tile numbers.
#include <gtest/gtest.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "kernels/kernels.h"
#include "quillon.h"
#include "rgb/clamp_table.h"
#include "support/guarded_buffer.h"
#include "support/records.h"
#include "support/tiler.h"

namespace {

using qtest::kUntouched;

using qtest::GuardedBuffer;
using qtest::GuardedTable;
using qtest::TableChoice;

// Held by pointer because GuardedTable deletes its copy operations. The caller must keep the
// result alive while the address from entry0() is in use. The fixed seed lets the expected pixels
// and the routine under test read the same entries from one table.
std::unique_ptr<GuardedTable> makeTable(const TableChoice& t) {
    return std::make_unique<GuardedTable>(
        t.random ? qtest::randomEntries(2024) : qtest::clampEntries(), t.guard);
}

// Bytes of chroma that n pixels of one row read: two pixels share a two-byte pair, and an odd last
// pixel still needs its whole pair. So 3 gives 4, 4 stays 4 and 0 stays 0.
size_t roundUpEven(size_t n) { return n + n % 2; }

// One luma byte with one chroma pair, p being the pair's first byte and q its second. The expected
// pixels are literals, so this test does not lean on the rule functions of clamp_table.h.
struct ValueCase {
    const char* name;
    int y, p, q;
    uint16_t tiled;   // the rule of tiled frames and the row routine
    uint16_t sp128m;  // the rule of SP128M frames
};

class PixelValueTest : public testing::TestWithParam<std::tuple<ValueCase, GuardedTable::Guard>> {};

// Both rules through their exported routes, with the clamp table placed
// against each guard, as the extreme inputs reach both ends of the table.
TEST_P(PixelValueTest, GivesTheKnownPixel) {
    const ValueCase& c = std::get<0>(GetParam());
    // The expected literals assume clamping, so this test uses the clamp entries on both sides and
    // varies just the guard.
    GuardedTable table(qtest::clampEntries(), std::get<1>(GetParam()));

    GuardedBuffer luma(std::vector<uint8_t>{static_cast<uint8_t>(c.y)});
    GuardedBuffer chroma(
        std::vector<uint8_t>{static_cast<uint8_t>(c.p), static_cast<uint8_t>(c.q)});
    GuardedBuffer row(2, kUntouched);
    unsigned char* out = row.data();
    // The row routine takes chroma before luma, the reverse of nv12TileTraverseBlock. Both are
    // plain byte pointers, so a swap would compile. The call moves out past the pixel, which is
    // why the result is read through row.
    nv12TileComputeRGB(&out, chroma.data(), luma.data(), 1, 2, table.entry0());
    EXPECT_EQ(row.bytes(), (std::vector<uint8_t>{uint8_t(c.tiled & 0xFF), uint8_t(c.tiled >> 8)}));

    // A 1 x 1 SP128M frame: 32 luma rows of 128 bytes, then the pair.
    std::vector<uint8_t> frame(32 * 128 + 2, 0x55);
    // Width 1 rounds up to a stride of 128 and height 1 to 32 rows, so the pair sits at byte 4096.
    // The 0x55 filler makes a read from a wrong offset likely to show as another pixel.
    frame[0] = static_cast<uint8_t>(c.y);
    frame[32 * 128] = static_cast<uint8_t>(c.p);
    frame[32 * 128 + 1] = static_cast<uint8_t>(c.q);
    GuardedBuffer source(frame);
    GuardedBuffer pixel(2, kUntouched);
    // A refused request would leave pixel untouched, so the status is asserted before the bytes
    // are compared.
    ASSERT_EQ(convertSP128MtoRGB(qtest::record(SP128M, 1, 1, 1, 1, source.data()),
                                 qtest::record(RGB565, 1, 1, 1, 1, pixel.data()), table.entry0()),
              0);
    EXPECT_EQ(pixel.bytes(),
              (std::vector<uint8_t>{uint8_t(c.sp128m & 0xFF), uint8_t(c.sp128m >> 8)}));
}

// Saturated, traced: luma is 298 * 65 = 19370. The tiled rule gets quotients 254, 0 and -1, which
// clamp and pack to 0xF800. The SP128M rule gets 301, 62 and 14, so 31, 15 and 1 in the three
// fields, 0xF9E1. In LowestIndices the rules swap -223 and -277 between the outer fields, but both
// clamp to 0 and the pixels agree.
INSTANTIATE_TEST_SUITE_P(
    Values, PixelValueTest,
    testing::Combine(
        testing::Values(ValueCase{"BlackLevel", 16, 128, 128, 0x0000, 0x0000},
                        ValueCase{"WhiteLevel", 235, 128, 128, 0xFFFF, 0xFFFF},  // quotients 254
                        ValueCase{"BelowBlack", 15, 128, 128, 0x0000, 0x0000},   // -298 gives -1
                        // The rules differ when the two bytes of the pair differ.
                        ValueCase{"Saturated", 81, 90, 240, 0xF800, 0xF9E1},
                        ValueCase{"LowestIndices", 0, 0, 0, 0x0420, 0x0420},  // -223, 135, -277
                        ValueCase{"HighestIndices", 255, 255, 255, 0xFBFF,
                                  0xFBFF}),  // 481, 125, 534
        testing::Values(GuardedTable::kBefore, GuardedTable::kAfter)),
    [](const testing::TestParamInfo<std::tuple<ValueCase, GuardedTable::Guard>>& info) {
        // The guard is part of the name because googletest needs distinct names within a suite,
        // and each value runs twice.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == GuardedTable::kBefore ? "GuardBefore" : "GuardAfter");
    });

// Every luma value with every chroma pair, against the rule written out, with
// a random table on each side of a guard: the kernels must read the table
// entry the rule names, and nothing outside -277..534.
TEST(RowKernels, EveryInputThroughARandomTable) {
    const quillon::Kernels k = quillon::chooseKernels(quillon::kScalarOnly);
    // The luma row holds each Y once, so one call of 256 pixels covers all luma values for a given
    // chroma pair, and 65536 calls cover the whole input space.
    std::vector<uint8_t> lumaBytes(256);
    for (int y = 0; y < 256; ++y) lumaBytes[y] = static_cast<uint8_t>(y);
    GuardedBuffer luma(lumaBytes);
    GuardedBuffer pairs(512, 0);
    GuardedBuffer out(512, 0);
    for (const GuardedTable::Guard guard : {GuardedTable::kBefore, GuardedTable::kAfter}) {
        GuardedTable table(qtest::randomEntries(guard == GuardedTable::kBefore ? 5 : 6), guard);
        for (const bool sp128m : {false, true}) {
            SCOPED_TRACE(std::string(sp128m ? "SP128M rule" : "tiled rule") +
                         (guard == GuardedTable::kBefore ? ", guard before" : ", guard after"));
            // Counts wrong pixels for this rule and guard. A broken kernel could miss millions of
            // the 16777216 inputs, so five are described and the rest are just counted.
            int wrong = 0;
            for (int p = 0; p < 256; ++p) {
                for (int q = 0; q < 256; ++q) {
                    // The same pair is repeated along the row, so that each luma value meets this
                    // p and q wherever it stands.
                    for (int i = 0; i < 256; ++i) {
                        pairs.data()[2 * i] = static_cast<uint8_t>(p);
                        pairs.data()[2 * i + 1] = static_cast<uint8_t>(q);
                    }
                    if (sp128m) {
                        // Both kernels get the same arguments and the same pair bytes. What
                        // differs is which coefficients the first and second byte are given, and
                        // the expected value below switches rule to match.
                        k.crCbToBgr565Block(luma.data(), 0, pairs.data(), 0, out.data(), 0, 256, 1,
                                            table.entry0());
                    } else {
                        k.cbCrToRgb565Block(luma.data(), 0, pairs.data(), 0, out.data(), 0, 256, 1,
                                            table.entry0());
                    }
                    for (int y = 0; y < 256; ++y) {
                        const uint16_t want = sp128m ? qtest::sp128mPixel(y, p, q, table)
                                                     : qtest::tiledPixel(y, p, q, table);
                        const uint16_t got =
                            static_cast<uint16_t>(out.data()[2 * y] | out.data()[2 * y + 1] << 8);
                        // The order of the operands matters: wrong goes up just when the pixel
                        // differs, and the limit is tested on the new count.
                        if (got != want && ++wrong <= 5) {
                            ADD_FAILURE() << "Y " << y << " P " << p << " Q " << q << ": got "
                                          << std::hex << got << ", want " << want;
                        }
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// count is in pixels, stride in bytes. The stride is how far *out moves, and need not match the 2
// * count bytes written.
struct RowCase {
    const char* name;
    size_t count;
    size_t stride;
};

class RowRoutineTest : public testing::TestWithParam<std::tuple<RowCase, TableChoice>> {};

TEST_P(RowRoutineTest, ConvertsTheRowAndAdvancesByStride) {
    const RowCase& c = std::get<0>(GetParam());
    const auto table = makeTable(std::get<1>(GetParam()));
    // Sources end at the last byte the row may read: for an odd count, the
    // second byte of the last pair.
    const std::vector<uint8_t> lumaBytes = qtest::randomBytes(c.count, 11);
    const std::vector<uint8_t> chromaBytes = qtest::randomBytes(roundUpEven(c.count), 12);
    GuardedBuffer luma(lumaBytes);
    GuardedBuffer chroma(chromaBytes);
    // Room for whichever is longer, the pixels or the stride. Seven pixels with stride 20 give 20
    // bytes, of which the last 6 must stay untouched; five pixels with stride 0 give 10.
    const size_t size = std::max(2 * c.count, c.stride);
    GuardedBuffer row(size, kUntouched);

    std::vector<uint8_t> expected(size, kUntouched);
    for (size_t x = 0; x < c.count; ++x) {
        // Clearing or setting the lowest bit of x finds the two bytes of its pair: x = 2 and x = 3
        // both read bytes 2 and 3. With three pixels the last one therefore still reads byte 3.
        qtest::putPixel(expected, 2 * x,
                        qtest::tiledPixel(lumaBytes[x], chromaBytes[x & ~size_t{1}],
                                          chromaBytes[x | 1], *table));
    }
    unsigned char* out = row.data();
    nv12TileComputeRGB(&out, chroma.data(), luma.data(), c.count, c.stride, table->entry0());

    // The pointer moves by the stride, not by the bytes written: by 12 for NoPixels and not at all
    // for ZeroStride.
    EXPECT_EQ(out, row.data() + c.stride);
    EXPECT_EQ(row.bytes(), expected);
    EXPECT_TRUE(row.canariesIntact());
    EXPECT_EQ(luma.bytes(), lumaBytes);
    EXPECT_EQ(chroma.bytes(), chromaBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowRoutineTest,
    testing::Combine(testing::Values(RowCase{"NoPixels", 0, 12},  // reads nothing, still moves
                                     RowCase{"OnePixel", 1, 2}, RowCase{"TwoPixelsOnePair", 2, 4},
                                     RowCase{"OddCount", 3, 6},
                                     RowCase{"StrideBeyondTheRow", 7, 20},
                                     RowCase{"ZeroStride", 5, 0},
                                     RowCase{"LongOddRow", 1001, 2002}),
                     testing::ValuesIn(qtest::kTableChoices)),
    [](const testing::TestParamInfo<std::tuple<RowCase, TableChoice>>& info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

// A row or a block with a pointer it would use null writes nothing, moves
// *out nowhere, and does not fault.
TEST(RowRoutines, NullPointersWriteNothing) {
    GuardedTable table(qtest::clampEntries(), GuardedTable::kAfter);
    // Enough for the block call below: four luma rows 64 bytes apart, and two chroma rows for
    // them.
    const std::vector<uint8_t> lumaBytes = qtest::randomBytes(64 * 4, 31);
    const std::vector<uint8_t> chromaBytes = qtest::randomBytes(64 * 2, 32);
    GuardedBuffer luma(lumaBytes), chroma(chromaBytes);
    GuardedBuffer rows(4 * 16, kUntouched);
    // kOut makes the pointer to the row pointer null, while kRow passes a valid pointer to a null
    // row pointer.
    enum Null { kOut, kRow, kLuma, kChroma, kTable };
    const struct {
        const char* name;
        Null null;
    } cases[] = {
        {"out", kOut}, {"*out", kRow}, {"luma", kLuma}, {"chroma", kChroma}, {"clipTable", kTable}};
    for (const auto& c : cases) {
        for (const bool block : {false, true}) {
            unsigned char* at = c.null == kRow ? nullptr : rows.data();
            unsigned char** out = c.null == kOut ? nullptr : &at;
            // Saved before the call, so the check holds for both kinds of start: a null row
            // pointer must stay null and a real one must not advance.
            unsigned char* const start = at;
            const unsigned char* y = c.null == kLuma ? nullptr : luma.data();
            const unsigned char* uv = c.null == kChroma ? nullptr : chroma.data();
            unsigned char* clip = c.null == kTable ? nullptr : table.entry0();
            if (block) {
                nv12TileTraverseBlock(out, y, uv, 8, 4, 16, clip);
            } else {
                nv12TileComputeRGB(out, uv, y, 8, 16, clip);
            }
            const std::string what = std::string(block ? "block" : "row") + ", null " + c.name;
            EXPECT_EQ(at, start) << what;
            // rows is shared by all the cases and not refilled, so a stray write in one case also
            // fails the cases after it.
            EXPECT_EQ(rows.bytes(), std::vector<uint8_t>(rows.size(), kUntouched)) << what;
            EXPECT_TRUE(rows.canariesIntact()) << what;
        }
    }
}

struct BlockCase {
    const char* name;
    size_t width, height, stride;
};

class TileBlockTest : public testing::TestWithParam<std::tuple<BlockCase, TableChoice>> {};

TEST_P(TileBlockTest, ConvertsTheRowsWithSharedChroma) {
    const BlockCase& c = std::get<0>(GetParam());
    const auto table = makeTable(std::get<1>(GetParam()));
    // Tile rows are 64 bytes apart; the sources end at the last byte the
    // block reads, the destination at the last byte it writes.
    const size_t lumaSize = c.height == 0 ? 0 : 64 * (c.height - 1) + c.width;
    // The last row, height - 1, uses chroma row (height - 1) / 2. For 17 x 31 that is row 15,
    // giving 64 * 15 + 18 = 978 bytes. Zero height is handled apart because height - 1 would wrap
    // round in size_t.
    const size_t chromaSize = c.height == 0 ? 0 : 64 * ((c.height - 1) / 2) + roundUpEven(c.width);
    // The last row ends with its pixels, without the gap up to the stride: 17 x 31 with stride 40
    // takes 40 * 30 + 34 = 1234 bytes.
    const size_t outSize = c.height == 0 ? 0 : c.stride * (c.height - 1) + 2 * c.width;
    const std::vector<uint8_t> lumaBytes = qtest::randomBytes(lumaSize, 21);
    const std::vector<uint8_t> chromaBytes = qtest::randomBytes(chromaSize, 22);
    GuardedBuffer luma(lumaBytes);
    GuardedBuffer chroma(chromaBytes);
    GuardedBuffer rows(outSize, kUntouched);

    std::vector<uint8_t> expected(outSize, kUntouched);
    for (size_t i = 0; i < c.height; ++i) {
        const size_t pairs = 64 * (i / 2);  // rows 2k and 2k + 1 share chroma row k
        for (size_t x = 0; x < c.width; ++x) {
            // Destination rows are placed by a byte stride that may be odd. With stride 7, row 1
            // starts at byte 7, so its 16-bit pixels are not aligned.
            qtest::putPixel(
                expected, c.stride * i + 2 * x,
                qtest::tiledPixel(lumaBytes[64 * i + x], chromaBytes[pairs + (x & ~size_t{1})],
                                  chromaBytes[pairs + (x | 1)], *table));
        }
    }
    unsigned char* out = rows.data();
    nv12TileTraverseBlock(&out, luma.data(), chroma.data(), c.width, c.height, c.stride,
                          table->entry0());

    // The pointer advances a full stride for the last row too, so it can end past the buffer: 1240
    // against 1234 bytes for 17 x 31. It is compared here, not read through.
    EXPECT_EQ(out, rows.data() + c.stride * c.height);
    EXPECT_EQ(rows.bytes(), expected);
    EXPECT_TRUE(rows.canariesIntact());
    EXPECT_EQ(luma.bytes(), lumaBytes);
    EXPECT_EQ(chroma.bytes(), chromaBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, TileBlockTest,
    testing::Combine(testing::Values(BlockCase{"WholeTile", 64, 32, 128},
                                     BlockCase{"NoRowsLeavesThePointer", 5, 0, 10},
                                     BlockCase{"NoColumnsStillMoves", 0, 5, 10},
                                     // Row 30 alone uses chroma row 15; the 17th pixel
                                     // reads chroma bytes 16 and 17.
                                     BlockCase{"OddWidthOddHeight", 17, 31, 40},
                                     BlockCase{"OnePixel", 1, 1, 2},
                                     BlockCase{"OddStrideGaps", 2, 3, 7}),
                     testing::ValuesIn(qtest::kTableChoices)),
    [](const testing::TestParamInfo<std::tuple<BlockCase, TableChoice>>& info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

TEST(TileNumbers, EightColumnsThreeRows) {
    // Paired rows are numbered in groups of four tiles, two from one row and two from the other,
    // alternating along the pair. The third row has no partner, so it runs on linearly from 16.
    const unsigned long want[3][8] = {
        {0, 1, 6, 7, 8, 9, 14, 15}, {2, 3, 4, 5, 10, 11, 12, 13}, {16, 17, 18, 19, 20, 21, 22, 23}};
    for (unsigned long y = 0; y < 3; ++y) {
        for (unsigned long x = 0; x < 8; ++x) {
            EXPECT_EQ(nv12TileGetTiledMemBlockNum(x, y, 8, 3, nullptr), want[y][x])
                << "column " << x << " row " << y;
        }
    }
    // With a fourth row, row 2 is paired with it and no longer linear.
    unsigned char unread = 0;
    // The second pair of rows starts at 16 and repeats the pattern of the first, where column 5 of
    // the upper row is 9, so 16 + 9 = 25. Linear numbering would give 21.
    EXPECT_EQ(nv12TileGetTiledMemBlockNum(5, 2, 8, 4, &unread), 25u);
}

// The numbers agree with the stored order of the test-side tiler for every
// shape of plane up to a few blocks and rows.
TEST(TileNumbers, FollowTheStoredOrder) {
    for (int tilesPerRow = 2; tilesPerRow <= 8; tilesPerRow += 2) {
        for (int tileRows = 1; tileRows <= 6; ++tileRows) {
            const std::vector<qtest::TilePlace> order =
                qtest::storedTileOrder(64 * tilesPerRow, 32 * tileRows);
            // Checked first because the loop below runs over order itself: a list that was too
            // short would leave tiles untested without failing.
            ASSERT_EQ(order.size(), size_t(tilesPerRow) * tileRows);
            for (size_t n = 0; n < order.size(); ++n) {
                // order maps a stored position to a column and row, and the function maps back, so
                // tile n of the list must return n.
                EXPECT_EQ(nv12TileGetTiledMemBlockNum(order[n].column, order[n].row, tilesPerRow,
                                                      tileRows, nullptr),
                          n)
                    << tilesPerRow << " tiles per row, " << tileRows << " rows";
            }
        }
    }
}

}  // namespace
