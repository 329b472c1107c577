// Recognising the standard clamp table, which lets vector kernels compute the
// clamp: any other table must be looked up.
#include "rgb/standard_table.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "quillon.h"
#include "rgb/clamp_table.h"

namespace {

using qtest::GuardedTable;

TEST(StandardTable, RecognisedAgainstGuardsOnEitherSide) {
    // Faults if the check reads one entry before -277 or after 534.
    for (const GuardedTable::Guard guard : {GuardedTable::kBefore, GuardedTable::kAfter}) {
        GuardedTable table(qtest::clampEntries(), guard);
        EXPECT_TRUE(quillon::isStandardClampTable(table.entry0()));
    }
}

TEST(StandardTable, AnyOneEntryChangedIsNotStandard) {
    const std::vector<uint8_t> clamp = qtest::clampEntries();
    for (int i = qtest::kTableLow; i <= qtest::kTableHigh; ++i) {
        std::vector<uint8_t> entries = clamp;
        entries[i - qtest::kTableLow] ^= (i % 2 == 0) ? 0x01 : 0x80;
        GuardedTable table(entries, i < 0 ? GuardedTable::kBefore : GuardedTable::kAfter);
        EXPECT_FALSE(quillon::isStandardClampTable(table.entry0())) << "entry " << i;
    }
}

}  // namespace

namespace {

// The header's helper, which every caller of the RGB565 routes uses, must
// give exactly the table the pixel rule asks for, and one the library knows.
TEST(ClipTableHelper, FillsTheClampAndPointsAtEntryZero) {
    unsigned char table[kQuillonClipTableEntries];
    memset(table, 0xA5, sizeof table);
    unsigned char* const zero = quillonFillClipTable(table);
    ASSERT_EQ(zero, table + 277);
    static_assert(kQuillonClipTableEntries == 812, "indices -277..534");
    for (int i = -277; i <= 534; ++i) {
        const int expected = i < 0 ? 0 : i > 255 ? 255 : i;
        ASSERT_EQ(zero[i], expected) << "entry " << i;
    }
    EXPECT_TRUE(quillon::isStandardClampTable(zero));
}

}  // namespace
